// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line parsing shared by the commands of ferli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferli::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The arguments as the program got them; views into argv, so that a long
// key string is never copied.
using Arguments = std::vector<std::string_view>;

struct CommonOptions {
  std::optional<std::string> settingsFile;
  std::optional<uint32_t> clock;  // local seconds since 1970
};

// Takes a common option at args[i] (advancing i past its value); returns
// false when args[i] is not one, and sets error when it is malformed.
bool TakeCommonOption(const Arguments& args, std::size_t& i, CommonOptions& options, std::string& error);

// The options of one command: those that take a value, plain flags, and the
// positional arguments. Options come before the positional arguments; with
// restArePositional everything from the first positional argument (or "--")
// on is positional, as the key strings of `keys` are, and an argument that
// starts with "--" there is a misplaced option.
struct CommandLine {
  std::string command;                    // for the hint after a usage error
  std::vector<std::string> valueOptions;  // e.g. "--load", "-o"
  std::vector<std::string> flagOptions;   // e.g. "--trace"
  bool restArePositional = false;

  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;
  std::vector<std::string_view> positional;

  std::string Value(const std::string& option) const;  // the last one given, or empty
  bool Flag(const std::string& option) const;
};

// Parses args for a command; common options may stand among its options.
// An option's value may follow it or be attached with "=", a short
// option's also without ("-oFILE"). Returns
// kExitSuccess, kExitUsage after a usage message, or kHelpShown when --help
// or -h was asked for and the help was printed.
inline constexpr int kHelpShown = -1;
int ParseCommandLine(const Arguments& args, const char* help, CommonOptions& options, CommandLine& line);

// The message and the hint where help is: "ferli --help", or the command's
// own when one is named.
int UsageError(const std::string& message, const std::string& command = "");
int Failure(const std::string& message);

}  // namespace ferli::cli
