// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kTableHelp;
// `ferli table export` and `ferli table apply`: the article table editor's
// grid as a tab-separated text file, and such a file applied as the editor's
// "Daten übernehmen" applies it.
int RunTableCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
