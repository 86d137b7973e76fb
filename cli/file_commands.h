#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace ferli {
class RegisterLink;
}

namespace ferli::cli {

// The message and exit status of a RegisterLink::SaveFile that failed:
// what was refused or not written, and why.
int SaveFailure(const RegisterLink& link, const std::string& path);

extern const char* const kEvaluateHelp;
extern const char* const kMacroHelp;
int RunEvaluateCommand(const std::vector<std::string>& args, CommonOptions options);
int RunMacroCommand(const std::vector<std::string>& args, CommonOptions options);

}  // namespace ferli::cli
