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

int UsageError(const std::string& message);
int Failure(const std::string& message);

}  // namespace ferli::cli
