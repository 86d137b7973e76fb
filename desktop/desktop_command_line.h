// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the desktop program, after the window system took
// its own options: ferlidanti [--settings FILE] [--clock T] [--instance NAME]
// [FILE].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferli {

struct DesktopCommandLine {
  std::optional<std::string> settingsFile;
  std::optional<uint32_t> clock;  // local seconds since 1970; the PC clock stands there
  std::string instance;           // empty: the one instance of the user
  std::optional<std::string> file;
  bool helpAsked = false;
  bool versionAsked = false;
};

extern const char* const kDesktopHelp;

// Parses the arguments after the program name. On a usage error returns
// false with the reason in error.
bool ParseDesktopCommandLine(const std::vector<std::string>& args, DesktopCommandLine& line, std::string& error);

// A path given on the command line loses one pair of surrounding double
// quotes.
std::string UnquotedPath(const std::string& path);

}  // namespace ferli
