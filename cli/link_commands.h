// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli::cli {

// Declares the readout, program and send commands with their help texts. Each function returns the
// exit status that main passes on.
extern const char* const kReadoutHelp;
extern const char* const kProgramHelp;
extern const char* const kSendHelp;
int RunReadoutCommand(const Arguments& args, CommonOptions options);
int RunProgramCommand(const Arguments& args, CommonOptions options);
int RunSendCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
