// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli verify`: proof that archive folders are complete and unaltered,
// and the comparison of a second copy with its original.
#pragma once

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kVerifyHelp;
int RunVerifyCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
