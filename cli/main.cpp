// SPDX-License-Identifier: GPL-3.0-or-later
// ferli: the register without a window, for scripts, batch work and tests.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "festival_command.h"
#include "file_commands.h"
#include "keys_command.h"
#include "link_commands.h"
#include "register_command.h"
#include "report_command.h"
#include "settings_file.h"
#include "table_command.h"
#include "verify_command.h"

namespace {

// Turns the command line into one call of a command function and returns that function's status as
// the exit status. main first consumes the options that stand before the command, collecting the
// common ones in a CommonOptions; --help and --version end the run there. The first other word is
// the command, and what follows it is handed over unparsed together with the collected options. A
// word that matches no command goes through UnknownCommand, which uses EditDistance to look for a
// near name to suggest.
constexpr const char* kHelp =
    "Usage: ferli [--settings FILE] [--clock YYYY-MM-DDTHH:MM:SS] COMMAND [OPTIONS] [ARGS]\n"
    "\n"
    "The cash register companion on the console.\n"
    "\n"
    "Commands:\n"
    "  keys      run the register on a key string and print its printout and display\n"
    "  evaluate  write the CSV evaluation of a programming-data file or readout\n"
    "  macro     write the keystroke macro that programs a register with a file's data\n"
    "  table     export a file's article table for a spreadsheet, or apply one to it\n"
    "  readout   read a register's memory out over a serial line and file it\n"
    "  program   program a register over a serial line with a file's data\n"
    "  send      type a macro file on a register over a serial line\n"
    "  register  be a register on a serial line or pseudo-terminal, for testing the PC side\n"
    "  verify    prove readout folders complete and unaltered, or compare their copy\n"
    "  report    sum a festival's readouts into one settlement (text, CSV, XLSX, PDF)\n"
    "  festival  make up a festival: registers played through a day and read out\n"
    "\n"
    "Common options:\n"
    "  --settings FILE  read that settings file as the program reads its own\n"
    "  --clock T        fix the PC clock the register sees at local time T\n"
    "  --help, -h       this text; 'ferli COMMAND --help' describes a command\n"
    "  --version        the program's name and version\n"
    "\n"
    "Exit status: 0 success, 1 the task failed, 2 a usage error.\n";

// The folder this program was started from, with a "/" at the end; empty
// when the system does not tell.
std::string OwnFolder() {
  // The cut keeps the separator: in "/usr/bin/ferli" the last slash is at 8, so the first 9
  // characters, "/usr/bin/", remain. Without a separator the search gives npos, and npos + 1 wraps
  // to 0, which leaves the folder empty.
  const std::string path = ferli::RunningProgramPath();
#ifdef _WIN32
  return path.substr(0, path.find_last_of("/\\") + 1);
#else
  return path.substr(0, path.rfind('/') + 1);
#endif
}

void PrintHelp() {
  std::fputs(kHelp, stdout);
  // Where the desktop program installed beside this one keeps its settings.
  const std::string folder = OwnFolder();
  // The temporary strings behind c_str() live until printf has returned, so the pointer may be
  // passed directly but must not be kept.
  std::printf(
      "\n"
      "Settings: ferli reads a settings file only when given --settings. The desktop\n"
      "program keeps its own beside its program file when that folder is writable,\n"
      "else in $XDG_CONFIG_HOME/ferlidanti/ferlidanti.ini (~/.config when unset);\n"
      "for a ferlidanti in this folder and this user that is\n"
      "  %s\n",
      folder.empty() ? "(unknown: the program's folder cannot be found)"
                     : ferli::DefaultSettingsPath(folder + "ferlidanti").c_str());
}

// The commands, for the hint after a mistyped one.
constexpr const char* kCommands[] = {"keys",    "evaluate", "macro",    "table",  "readout",
                                     "program", "send",     "register", "verify", "festival"};

// Edits (a character inserted, removed, replaced, or two neighbours
// swapped) that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b. Row 0 and
  // column 0 stand for an empty prefix, where only inserting or removing is possible, so they
  // count up from 0.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      // A swap of neighbours costs 1 on top of the state before both characters. For "kyes" and
      // "keys" at i = j = 3 this gives d[1][1] + 1 = 1, where two replacements would cost 2. The
      // tests for i and j above 1 keep the indexes from falling below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "unknown command 'kyes'; did you mean 'keys'?" when one command is near.
std::string UnknownCommand(const std::string& command) {
  std::string message = "unknown command '" + command + "'";
  // The distance table grows with the length of the word, and one this long is near no command
  // anyway.
  if (command.size() > 40) return message;
  // Short words get less room, or nearly anything would match: "kex" is two edits from "keys" and
  // gets no hint, while "tabel" is one swap from "table" and gets one.
  const std::size_t allowed = command.size() >= 5 ? 2 : 1;
  const char* nearest = nullptr;
  // Starting one above the allowance lets a single comparison enforce the limit as well; with
  // equal distances the earlier entry in kCommands stays.
  std::size_t best = allowed + 1;
  for (const char* known : kCommands) {
    const std::size_t distance = EditDistance(command, known);
    if (distance < best) {
      best = distance;
      nearest = known;
    }
  }
  if (nearest != nullptr) message += std::string("; did you mean '") + nearest + "'?";
  return message;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ferli::cli;
#ifdef _WIN32
  ferli_utf8_arguments(argc, argv);  // the command line in UTF-8, not the ANSI code page
#endif
  const Arguments args(argv + 1, argv + argc);
  CommonOptions options;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string error;
    // A true result with an error text means a common option that was given wrongly, so the text
    // has to be checked before going on.
    if (TakeCommonOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error);
      continue;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      PrintHelp();
      return kExitSuccess;
    }
    if (args[i] == "--version") {
      std::printf("ferli %s\n", FERLI_VERSION);
      return kExitSuccess;
    }
    break;
  }
  if (i >= args.size()) return UsageError("no command given");
  // The length is tested first because an argument may be empty. An empty word or a lone "-"
  // passes on and is reported as an unknown command.
  if (args[i].size() > 1 && args[i][0] == '-') return UsageError("unknown option " + std::string(args[i]));
  const std::string command(args[i]);
  const Arguments rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (command == "keys") return RunKeysCommand(rest, options);
  if (command == "evaluate") return RunEvaluateCommand(rest, options);
  if (command == "macro") return RunMacroCommand(rest, options);
  if (command == "table") return RunTableCommand(rest, options);
  if (command == "readout") return RunReadoutCommand(rest, options);
  if (command == "program") return RunProgramCommand(rest, options);
  if (command == "send") return RunSendCommand(rest, options);
  if (command == "register") return RunRegisterCommand(rest, options);
  if (command == "verify") return RunVerifyCommand(rest, options);
  if (command == "report") return RunReportCommand(rest, options);
  if (command == "festival") return RunFestivalCommand(rest, options);
  return UsageError(UnknownCommand(command));
}
