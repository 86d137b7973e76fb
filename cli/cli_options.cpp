#include "cli_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace ferli::cli {

namespace {

bool ReadField(std::string_view text, std::size_t at, std::size_t width, unsigned& value) {
  if (at + width > text.size()) return false;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::from_chars(text.data() + at, text.data() + at + width, value);
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<uint32_t> ParseClock(std::string_view text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  if (!ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) || !ReadField(text, 8, 2, day) ||
      !ReadField(text, 11, 2, hour) || !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second)) {
    return std::nullopt;
  }
  if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (seconds > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<uint32_t>(seconds);
}

namespace {

// "--name=value" as the option and its attached value; any other argument
// as it is, without a value.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> attached;
};

SplitOption Split(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (arg.substr(0, 2) != "--" || equals == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// The value of the option at args[i]: the attached one, else the next
// argument (i then moves onto it).
std::optional<std::string_view> TakeValue(const Arguments& args, std::size_t& i, const SplitOption& option) {
  if (option.attached) return option.attached;
  if (i + 1 >= args.size()) return std::nullopt;
  return args[++i];
}

}  // namespace

bool TakeCommonOption(const Arguments& args, std::size_t& i, CommonOptions& options, std::string& error) {
  const SplitOption option = Split(args[i]);
  if (option.name != "--settings" && option.name != "--clock") return false;
  const std::optional<std::string_view> value = TakeValue(args, i, option);
  if (!value) {
    error = std::string(option.name) + " needs a value";
  } else if (option.name == "--settings") {
    options.settingsFile = std::string(*value);
  } else if (const auto clock = ParseClock(*value)) {
    options.clock = clock;
  } else {
    error = "--clock expects a local time YYYY-MM-DDTHH:MM:SS from " + std::string(kClockRange) + ", got \"" +
            std::string(*value) + "\"";
  }
  return true;
}

std::string CommandLine::Value(const std::string& option) const {
  std::string value;
  for (const auto& [name, given] : values) {
    if (name == option) value = given;
  }
  return value;
}

bool CommandLine::Flag(const std::string& option) const {
  return std::find(flags.begin(), flags.end(), option) != flags.end();
}

namespace {

// A key string never holds "--": such an argument is an option that was
// given after the keys and would otherwise be typed on the register.
int TakePositional(std::string_view arg, CommandLine& line) {
  if (line.restArePositional && arg.substr(0, 2) == "--") {
    return UsageError("option " + std::string(arg) + " after the keys; options come before KEYS", line.command);
  }
  line.positional.push_back(arg);
  return kExitSuccess;
}

}  // namespace

int ParseCommandLine(const Arguments& args, const char* help, CommonOptions& options, CommandLine& line) {
  auto listed = [](const std::vector<std::string>& names, std::string_view arg) {
    return std::find(names.begin(), names.end(), arg) != names.end();
  };
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const SplitOption option = Split(arg);
    std::string error;
    if (onlyPositional || (line.restArePositional && !line.positional.empty())) {
      if (const int taken = TakePositional(arg, line); taken != kExitSuccess) return taken;
    } else if (TakeCommonOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error, line.command);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(help, stdout);
      return kHelpShown;
    } else if (listed(line.valueOptions, option.name)) {
      const std::optional<std::string_view> value = TakeValue(args, i, option);
      if (!value) return UsageError(std::string(option.name) + " needs a value", line.command);
      line.values.emplace_back(option.name, *value);
    } else if (listed(line.flagOptions, option.name)) {
      if (option.attached) return UsageError(std::string(option.name) + " takes no value", line.command);
      line.flags.emplace_back(option.name);
    } else if (arg == "--" && line.restArePositional) {
      onlyPositional = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + std::string(option.name), line.command);
    } else {
      line.positional.push_back(arg);
    }
  }
  return kExitSuccess;
}

int UsageError(const std::string& message, const std::string& command) {
  const std::string help = command.empty() ? "ferli --help" : "ferli " + command + " --help";
  std::fprintf(stderr, "ferli: %s\nTry '%s'.\n", message.c_str(), help.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "ferli: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace ferli::cli
