// SPDX-License-Identifier: GPL-3.0-or-later
// `ferli report`: the festival summary over many readouts.
#pragma once

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kReportHelp;
int RunReportCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
