#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli::cli {

extern const char* const kReadoutHelp;
extern const char* const kProgramHelp;
extern const char* const kSendHelp;
int RunReadoutCommand(const std::vector<std::string>& args, CommonOptions options);
int RunProgramCommand(const std::vector<std::string>& args, CommonOptions options);
int RunSendCommand(const std::vector<std::string>& args, CommonOptions options);

}  // namespace ferli::cli
