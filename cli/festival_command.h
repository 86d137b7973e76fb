// SPDX-License-Identifier: GPL-3.0-or-later
// ferli festival: a festival's registers, played through their day and read
// out into an archive folder, with the sources that play each day again.
#pragma once

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kFestivalHelp;
int RunFestivalCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
