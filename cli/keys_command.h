// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli::cli {

// Declares the function behind "ferli keys", which returns an exit status, and its help text.
extern const char* const kKeysHelp;
int RunKeysCommand(const Arguments& args, CommonOptions options);

}  // namespace ferli::cli
