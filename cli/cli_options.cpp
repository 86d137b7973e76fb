#include "cli_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ferli::cli {

namespace {

bool ReadField(const std::string& text, std::size_t at, std::size_t width, unsigned& value) {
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

std::optional<uint32_t> ParseClock(const std::string& text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  if (!ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) || !ReadField(text, 8, 2, day) ||
      !ReadField(text, 11, 2, hour) || !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second)) {
    return std::nullopt;
  }
  if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (seconds > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<uint32_t>(seconds);
}

bool TakeCommonOption(const std::vector<std::string>& args, std::size_t& i, CommonOptions& options,
                      std::string& error) {
  const std::string& option = args[i];
  if (option != "--settings" && option != "--clock") return false;
  if (i + 1 >= args.size()) {
    error = option + " needs a value";
    return true;
  }
  const std::string& value = args[++i];
  if (option == "--settings") {
    options.settingsFile = value;
  } else if (const auto clock = ParseClock(value)) {
    options.clock = clock;
  } else {
    error = "--clock expects YYYY-MM-DDTHH:MM:SS, got \"" + value + "\"";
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

int ParseCommandLine(const std::vector<std::string>& args, const char* help, CommonOptions& options,
                     CommandLine& line) {
  auto listed = [](const std::vector<std::string>& names, const std::string& arg) {
    return std::find(names.begin(), names.end(), arg) != names.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (line.restArePositional && !line.positional.empty()) {
      line.positional.push_back(arg);
    } else if (TakeCommonOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error);
    } else if (arg == "--help") {
      std::fputs(help, stdout);
      return kHelpShown;
    } else if (listed(line.valueOptions, arg)) {
      if (i + 1 >= args.size()) return UsageError(arg + " needs a value");
      line.values.emplace_back(arg, args[++i]);
    } else if (listed(line.flagOptions, arg)) {
      line.flags.push_back(arg);
    } else if (arg == "--" && line.restArePositional) {
      line.positional.insert(line.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      line.positional.push_back(arg);
    }
  }
  return kExitSuccess;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ferli: %s\nTry 'ferli --help'.\n", message.c_str());
  return kExitUsage;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "ferli: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace ferli::cli
