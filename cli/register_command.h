/*
 * Declares the help text and entry point of the serial register command.
 */
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kRegisterHelp;
int RunRegisterCommand(const std::vector<std::string>& args, CommonOptions options);

}  // namespace ferli::cli
