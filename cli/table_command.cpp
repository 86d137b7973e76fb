// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_command.h"

#include <cstdio>
#include <vector>

#include "article_table_data.h"
#include "article_table_sheets.h"
#include "console_register.h"
#include "pc_clock.h"
#include "pc_text.h"
#include "piped_input.h"
#include "table_apply.h"
#include "table_text.h"

namespace ferli::cli {

// The bound on what a cell may hold is not given here, but the defaults for OUT are, and RunExport
// and RunApply fill them in.
const char* const kTableHelp =
    "Usage: ferli [--settings FILE] [--clock T] table export [-o OUT] FILE\n"
    "       ferli [--settings FILE] [--clock T] table apply [--save OUT] TABLE FILE\n"
    "\n"
    "The article table of the desktop program's editor (articles, prices,\n"
    "combinations, headings, tax number, settings, operators, commission,\n"
    "price-level names, currencies, landlord texts, notes) as a text file for a\n"
    "spreadsheet: 83 lines of 11 cells separated by tabs, UTF-8, line 1 the\n"
    "column headers, column 1 the row titles.\n"
    "\n"
    "export  loads FILE as the program opens a file and writes its table to OUT\n"
    "        (default and \"-\": stdout), each cell as the editor shows it; a tab\n"
    "        or line break inside a cell is written as a blank.\n"
    "apply   loads FILE, puts the cells of TABLE (\"-\": stdin) into the editor's\n"
    "        table, checks it and applies it as \"Daten übernehmen\" does, then\n"
    "        saves the programming data to OUT (default: FILE) with its CSV\n"
    "        evaluation beside it, unless the settings say LOESCHE_CSV=JA.\n"
    "        FILE \"-\" (stdin) is read as 'ferli evaluate -' reads it, and\n"
    "        needs --save OUT.\n"
    "        Line 1 of TABLE is not read; a line or a cell that TABLE lacks\n"
    "        keeps what the export of FILE shows there. Column 1 keeps the row\n"
    "        titles of the export: a line that holds text or empties a cell\n"
    "        must carry its own, so that lines moved, left out or doubled are\n"
    "        refused; an empty TABLE is refused too. Lines may end in CR LF.\n"
    "        On success \"Daten wurden übernommen!\" goes to stdout.\n"
    "        Every message of the checks goes to stderr, one per line, in the\n"
    "        order the editor shows them; then nothing is saved (exit 1).\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  export: where the table goes\n"
    "  --save OUT        apply: where the programming data is saved\n"
    "  --settings F      read the settings file F as the program reads its own\n"
    "                    (ZENTRIEREN=JA centres the receipt headings on apply)\n"
    "  --clock T         the PC clock stands at local time T\n";

namespace {

// Judges by the name alone, without opening the file.
bool IsMacroPath(const std::string& path) {
  return path.find(".tst") != std::string::npos || path.find(".TST") != std::string::npos;
}

// Applies the settings before the file is loaded, so that the load already runs under them.
// Returns the exit status to leave with if either step fails.
int StartRegister(KeySession& session, const CommonOptions& options, const std::string& path) {
  if (!ApplySettings(session, options)) return kExitFailure;
  return StartFromFile(session, path);
}

// The table the editor fills from the register when it opens.
TableGrid EditorGrid() {
  // Takes no session, so it has to be called after StartRegister has loaded the file; otherwise
  // the table would not be that of FILE.
  ArticleTableData data;
  FillTableData(data);
  return TableTexts(data);
}

// Loads FILE into a fresh register and writes the table that the editor would show for it.
int RunExport(const Arguments& args, CommonOptions options) {
  CommandLine line;
  line.command = "table export";
  line.valueOptions = {"-o", "--output"};
  if (const int parsed = ParseCommandLine(args, kTableHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (line.positional.size() != 1) return UsageError("expected exactly one FILE", line.command);
  const std::string input(line.positional[0]);
  const std::string given = line.Value("-o").empty() ? line.Value("--output") : line.Value("-o");
  const std::string output = given.empty() ? std::string("-") : given;
  // The same name for both would overwrite the input with a table. "-" is exempt, because it means
  // stdin on one side and stdout on the other.
  if (output == input && input != "-") return UsageError("the table would replace " + input, line.command);

  // Without --clock the register starts at the PC's local time.
  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (const int started = StartRegister(session, options, input); started != kExitSuccess) return started;
  if (!WriteOutput(output, GridAsTableText(EditorGrid()))) return Failure("cannot write " + output);
  return kExitSuccess;
}

// The table file's bytes; false with the reason on stderr. Standard input
// and pipes are read as files are, with the same bound.
bool ReadTableFile(const std::string& path, std::string& text) {
  std::string reason;
  bool tooLong = false;
  // tooLong separates a file over the bound from one that cannot be read, so that each gets its
  // own message. The result of Failure is not used, as the caller returns the failure status
  // itself.
  if (ReadPathAtMost(path, kTableTextLimit, text, reason, &tooLong)) return true;
  if (tooLong) {
    Failure("the table " + path + " is larger than 16 MiB; a table export is a few kilobytes");
  } else {
    Failure("cannot read the table " + path + ": " + reason);
  }
  return false;
}

// "TABLE: line 5, column 3 (Artikel  4): ..."
std::string PlaceOf(const std::string& path, const TableTextError& error, const TableGrid& grid) {
  if (error.line == 0) return path;
  std::string place = path + ": line " + std::to_string(error.line);
  if (error.column > 0) place += ", column " + std::to_string(error.column);
  if (error.line <= static_cast<std::size_t>(kTableRows)) {
    const std::string& title = grid.At(static_cast<int>(error.line - 1), 0);
    // A title of blanks would add empty brackets, so it is left out. The grid holds Windows-1252
    // text, while messages go out as UTF-8.
    if (title.find_first_not_of(' ') != std::string::npos) place += " (" + Windows1252ToUtf8(title) + ")";
  }
  return place;
}

// Settles all questions of paths before it reads anything, then loads, merges, checks, applies and
// saves in that order. A failure before the save leaves the output file as it was.
int RunApply(const Arguments& args, CommonOptions options) {
  CommandLine line;
  line.command = "table apply";
  line.valueOptions = {"--save"};
  if (const int parsed = ParseCommandLine(args, kTableHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (line.positional.size() != 2) return UsageError("expected TABLE and FILE", line.command);
  const std::string tablePath(line.positional[0]);
  const std::string input(line.positional[1]);
  const std::string output = line.Value("--save").empty() ? input : line.Value("--save");
  // There is one standard input, and whichever were read first would leave nothing for the other.
  if (tablePath == "-" && input == "-")
    return UsageError("standard input can be TABLE or FILE, not both", line.command);
  // Without --save the output is FILE itself, so a macro given as FILE ends up here unless another
  // output is named.
  if (output == input && IsMacroPath(input)) {
    return UsageError(input + " is a keystroke macro, which programming data would replace; use --save OUT",
                      line.command);
  }
  if (output == tablePath) return UsageError("the programming data would replace the table " + tablePath, line.command);
  if (tablePath == "-" && input == "-")
    return UsageError("standard input can be TABLE or FILE, not both", line.command);
  // Also reached when FILE is "-" and --save is missing, because the output then defaults to "-".
  if (output == "-") {
    return UsageError("the programming data is saved to a file, with its evaluation beside it; use --save OUT",
                      line.command);
  }

  std::string text;
  // Read before the register is started, so an unreadable table fails without the work of loading
  // FILE.
  if (!ReadTableFile(tablePath, text)) return kExitFailure;
  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (const int started = StartRegister(session, options, input); started != kExitSuccess) return started;

  // The grid starts as the export of FILE, and the text is laid over it. That is how cells and
  // lines missing from TABLE keep their present content.
  TableGrid grid = EditorGrid();
  if (const std::optional<TableTextError> error = ReadTableText(text, grid)) {
    return Failure(PlaceOf(tablePath, *error, grid) + ": " + error->reason);
  }

  // What the editor shows in message boxes, in its order; the last one of
  // a successful apply is its confirmation.
  std::vector<std::string> messages;
  // The checks report through the callback instead of message boxes. The messages are collected
  // first, because whether they are shown depends on the outcome.
  const int result =
      ApplyTableTexts(session.Session(), grid, [&](const TableMessage& m) { messages.push_back(m.text); });
  // Success takes all three: the result, a single message, and that message being the
  // confirmation. A warning followed by the confirmation makes two messages, so it counts as a
  // failure and nothing is saved.
  const bool applied = result == kApplied && messages.size() == 1 && messages.front() == kAppliedText;
  if (!applied) {
    for (const std::string& message : messages) {
      // The confirmation is held back on this path, since nothing is saved and it would mislead.
      if (message != kAppliedText) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(message).c_str());
    }
    // Keeps the command from failing without a word when the checks gave no message.
    if (messages.empty()) Failure("the table was not applied");
    return kExitFailure;
  }
  // The register cycle that the link runs at its next tick after an apply.
  session.Session().RunCycle();
  session.Session().RefreshPanel();
  PrintPanelMessages(session.Panel());
  if (!SaveProgrammingData(session, output)) return kExitFailure;
  // Comes after the save, so the confirmation on stdout also tells that the file was written.
  std::printf("%s\n", Windows1252ToUtf8(kAppliedText).c_str());
  return kExitSuccess;
}

}  // namespace

// Picks the subcommand by the first argument and hands it the remaining ones.
int RunTableCommand(const Arguments& args, CommonOptions options) {
  if (args.empty()) return UsageError("expected export or apply", "table");
  const std::string_view action = args[0];
  // Handled here because a help option in place of the subcommand would otherwise be refused as an
  // unknown one. After export or apply, ParseCommandLine deals with it.
  if (action == "--help" || action == "-h") {
    std::fputs(kTableHelp, stdout);
    return kExitSuccess;
  }
  const Arguments rest(args.begin() + 1, args.end());
  if (action == "export") return RunExport(rest, options);
  if (action == "apply") return RunApply(rest, options);
  return UsageError("unknown table command '" + std::string(action) + "'; expected export or apply", "table");
}

}  // namespace ferli::cli
