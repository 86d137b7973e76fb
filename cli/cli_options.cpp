// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_options.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "pc_clock.h"

namespace ferli::cli {

namespace {

// "--name=value" as the option and its attached value; any other argument
// as it is, without a value.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> attached;
};

// Cuts at the first equals sign, so "--name=a=b" gives the value "a=b". "--name=" gives an empty
// value, which still counts as attached.
SplitOption Split(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (arg.substr(0, 2) != "--" || equals == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// "-oFILE" as the short value option "-o" and its attached value, when
// "-o" is one of names; else no value.
SplitOption SplitShort(std::string_view arg, const std::vector<std::string>& names) {
  // A bare "-o" has nothing attached and comes back whole, so ParseCommandLine goes on to match it
  // by name and takes its value from the next argument.
  if (arg.size() <= 2 || arg[0] != '-' || arg[1] == '-') return {arg, std::nullopt};
  const std::string_view name = arg.substr(0, 2);
  if (std::find(names.begin(), names.end(), name) == names.end()) return {arg, std::nullopt};
  // An equals sign is not stripped here: "-o=x" gives the value "=x".
  return {name, arg.substr(2)};
}

// The value of the option at args[i]: the attached one, else the next
// argument (i then moves onto it).
std::optional<std::string_view> TakeValue(const Arguments& args, std::size_t& i, const SplitOption& option) {
  if (option.attached) return option.attached;
  if (i + 1 >= args.size()) return std::nullopt;
  // The next argument is taken whatever it looks like, even with a leading dash. The caller's loop
  // then steps past it.
  return args[++i];
}

}  // namespace

// True means the argument was one of the common options, not that it was valid: a missing or bad
// value also returns true, with error set. On success error is left untouched, so it must be empty
// on entry.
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

// The last of repeated options wins. An option that was not given and one given an empty value
// both return an empty string.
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
  // A bare "--" after the first key is refused too.
  if (line.restArePositional && arg.substr(0, 2) == "--") {
    return UsageError("option " + std::string(arg) + " after the keys; options come before KEYS", line.command);
  }
  line.positional.push_back(arg);
  return kExitSuccess;
}

}  // namespace

// The caller fills in the option lists, restArePositional and command of line beforehand. Any
// result other than kExitSuccess means stop: the help or an error has then already been printed,
// and line may be partly filled.
int ParseCommandLine(const Arguments& args, const char* help, CommonOptions& options, CommandLine& line) {
  auto listed = [](const std::vector<std::string>& names, std::string_view arg) {
    return std::find(names.begin(), names.end(), arg) != names.end();
  };
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const SplitOption option = Split(arg);
    std::string error;
    // With restArePositional the first positional ends option parsing, so a later "-x" is kept as
    // a positional instead of being looked up.
    if (onlyPositional || (line.restArePositional && !line.positional.empty())) {
      if (const int taken = TakePositional(arg, line); taken != kExitSuccess) return taken;
    } else if (TakeCommonOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error, line.command);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(help, stdout);
      return kHelpShown;
    } else if (const SplitOption attached = SplitShort(arg, line.valueOptions); attached.attached) {
      line.values.emplace_back(attached.name, *attached.attached);
    } else if (listed(line.valueOptions, option.name)) {
      const std::optional<std::string_view> value = TakeValue(args, i, option);
      if (!value) return UsageError(std::string(option.name) + " needs a value", line.command);
      line.values.emplace_back(option.name, *value);
    } else if (listed(line.flagOptions, option.name)) {
      // Even "--flag=" with nothing after the sign is refused, as the empty value counts as
      // attached.
      if (option.attached) return UsageError(std::string(option.name) + " takes no value", line.command);
      line.flags.emplace_back(option.name);
    } else if (arg == "--" && line.restArePositional) {
      // Lets a first positional begin with a single dash; one that begins with two is still turned
      // down by TakePositional.
      onlyPositional = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this test and becomes a positional. "--" ends up here when
      // restArePositional is off.
      return UsageError("unknown option " + std::string(option.name), line.command);
    } else {
      line.positional.push_back(arg);
    }
  }
  return kExitSuccess;
}

// Returns the exit code so that a caller can print and leave in one statement.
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
