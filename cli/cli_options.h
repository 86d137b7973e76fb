// Command-line parsing shared by the commands of ferli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferli::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CommonOptions {
  std::optional<std::string> settingsFile;
  std::optional<uint32_t> clock;  // local seconds since 1970
};

// Local time "YYYY-MM-DDTHH:MM:SS" as seconds since 1970; nothing when the
// text is not such a time or lies outside 1970..2105.
std::optional<uint32_t> ParseClock(const std::string& text);

// Takes a common option at args[i] (advancing i past its value); returns
// false when args[i] is not one, and sets error when it is malformed.
bool TakeCommonOption(const std::vector<std::string>& args, std::size_t& i, CommonOptions& options,
                      std::string& error);

// The options of one command: those that take a value, plain flags, and the
// positional arguments. Options come before the positional arguments; with
// restArePositional everything from the first positional argument (or "--")
// on is positional, as the key strings of `keys` are.
struct CommandLine {
  std::vector<std::string> valueOptions;  // e.g. "--load", "-o"
  std::vector<std::string> flagOptions;   // e.g. "--trace"
  bool restArePositional = false;

  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;
  std::vector<std::string> positional;

  std::string Value(const std::string& option) const;  // the last one given, or empty
  bool Flag(const std::string& option) const;
};

// Parses args for a command; common options may stand among its options.
// Returns kExitSuccess, kExitUsage after a usage message, or -1 when --help
// was asked for and the help was printed.
inline constexpr int kHelpShown = -1;
int ParseCommandLine(const std::vector<std::string>& args, const char* help, CommonOptions& options,
                     CommandLine& line);

int UsageError(const std::string& message);
int Failure(const std::string& message);

}  // namespace ferli::cli
