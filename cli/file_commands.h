// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli {
// Entry points that turn a loaded file into its evaluation or macro and return an exit code, with
// their help texts.
class RegisterSession;
}

namespace ferli::cli {

extern const char* const kEvaluateHelp;
extern const char* const kMacroHelp;
int RunEvaluateCommand(const Arguments& args, CommonOptions options);
int RunMacroCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
