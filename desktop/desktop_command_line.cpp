// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_command_line.h"

#include "pc_clock.h"

namespace ferli {

// Turns the program's arguments into a DesktopCommandLine and holds the matching help text.
// ParseDesktopCommandLine walks the arguments once, fetching option values through TakeValue and
// stripping quotes from the file name with UnquotedPath. The first error ends the walk with a
// message, and fields set before it stay set.
const char* const kDesktopHelp =
    "Usage: ferlidanti [--settings FILE] [--clock YYYY-MM-DDTHH:MM:SS] [--instance NAME] [FILE]\n"
    "\n"
    "The cash register companion: the register's front panel on the screen,\n"
    "its programming data in files, and the link to a real register.\n"
    "\n"
    "  FILE             load this programming-data file, readout or macro at start\n"
    "                   (default: ferli_m.fer in the current directory)\n"
    "  --settings FILE  read and write that settings file instead of the program's own\n"
    "  --clock T        the PC clock the register sees stands still at local time T\n"
    "  --instance NAME  the name of the single instance (default: one per user)\n"
    "  --help           this text\n"
    "  --version        the program's version\n"
    "\n"
    "The window system's own options (such as -platform offscreen) are understood too.\n";

namespace {

// Advances the caller's index so that its loop skips the value. The value is taken as it is, even
// with a leading dash: "--settings --help" names a file "--help".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

}  // namespace

bool ParseDesktopCommandLine(const std::vector<std::string>& args, DesktopCommandLine& line, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as a FILE, and so does everything after "--".
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (line.file) {
        error = "only one FILE may be given";
        return false;
      }
      line.file = UnquotedPath(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help still gives an error.
      line.helpAsked = true;
    } else if (arg == "--version") {
      line.versionAsked = true;
    } else if (arg == "--settings") {
      if (!TakeValue(args, i, value, error)) return false;
      line.settingsFile = value;
    } else if (arg == "--instance") {
      if (!TakeValue(args, i, value, error)) return false;
      line.instance = value;
    } else if (arg == "--clock") {
      if (!TakeValue(args, i, value, error)) return false;
      line.clock = ParseClock(value);
      if (!line.clock) {
        error = "--clock expects YYYY-MM-DDTHH:MM:SS, got \"" + value + "\"";
        return false;
      }
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

std::string UnquotedPath(const std::string& path) {
  // The size check keeps a single quote character, which is both front and back, from being
  // stripped; a bare pair of quotes gives an empty path.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') return path.substr(1, path.size() - 2);
  return path;
}

}  // namespace ferli
