// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_register.h"
#include "csv_evaluation.h"
#include "durable_file.h"
#include "macro_file.h"
#include "pc_clock.h"
#include "pc_text.h"
#include "piped_input.h"
#include "programming_accessors.h"
#include "readout_file.h"
#include "register_session.h"
#include "settings_file.h"

namespace ferli::cli {

// Loads one file into a register session and writes a text made from it, either the CSV evaluation
// or the keystroke macro. Both commands go through RunFileCommand, which handles the options, the
// output name, the load and the guarded write, and calls the command's own produce function once
// the register holds the file. Those functions ignore the session they are passed and work on the
// register's shared state, so they depend on that order.
const char* const kEvaluateHelp =
    "Usage: ferli [--settings FILE] [--clock T] evaluate [-o OUT] FILE\n"
    "\n"
    "Loads FILE as the program opens a file (programming data, readout or macro)\n"
    "and writes the CSV evaluation of the register to OUT (default: FILE with\n"
    "\".csv\" in place of its extension; \"-\" is stdout). A file whose load reports\n"
    "it faulty is exit 1 with the notices on stderr. Opening a readout also\n"
    "writes its evaluation beside it, as the program does, but never replaces\n"
    "an evaluation that is read-only or stored with a read-only readout; nor\n"
    "does OUT (exit 1). The evaluation is written in its own character set,\n"
    "Windows-1252, on stdout too.\n"
    "\n"
    "FILE \"-\" (stdin) or a pipe is read once, and its size tells its kind: 65536\n"
    "bytes a readout, the size of a programming-data file such data, else a\n"
    "keystroke macro of at most 1 MiB of text; OUT is then stdout unless -o says.\n";

const char* const kMacroHelp =
    "Usage: ferli [--settings FILE] [--clock T] macro [-o OUT] FILE\n"
    "\n"
    "Loads FILE and writes the keystroke macro that programs a register with its\n"
    "programming data to OUT (default: FILE with \".tst\" in place of its\n"
    "extension; \"-\" is stdout). FILE \"-\" (stdin) is read as 'evaluate' reads it;\n"
    "OUT is then stdout unless -o says.\n";

namespace {

// produce gets the started session and returns the whole output as one string. extension makes the
// default output name: "kasse.fer" becomes "kasse.csv" for evaluate and "kasse.tst" for macro.
template <typename Produce>
int RunFileCommand(const Arguments& args, CommonOptions options, const char* command, const char* help,
                   const char* extension, Produce produce) {
  CommandLine line;
  line.command = command;
  line.valueOptions = {"-o", "--output"};
  if (const int parsed = ParseCommandLine(args, help, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (line.positional.size() != 1) return UsageError("expected exactly one FILE", command);
  const std::string input(line.positional[0]);
  // -o wins when both spellings are given.
  std::string output = line.Value("-o").empty() ? line.Value("--output") : line.Value("-o");
  // What is read from standard input or a pipe has no name to put beside.
  const bool piped = input == "-" || IsPipeOrDevice(input);
  if (output.empty()) output = piped ? "-" : WithExtension(input, extension);
  // Compares the names as typed. Evaluating "x.csv" without -o ends here, while stdin to stdout,
  // where both are "-", passes because of piped.
  if (output == input && !piped) return UsageError("the output would replace " + input + "; use -o", command);

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (!ApplySettings(session, options)) return kExitFailure;
  if (const int started = StartFromFile(session, input); started != kExitSuccess) return started;
  // What the register printed while starting is no part of the output, so it is taken and dropped.
  session.TakePrinted();
  const std::string produced = produce(session);
  // The evaluation stored with a readout is the default output of opening
  // that readout; it stays as it was stored. Where it holds exactly what
  // would be written, there is nothing to do.
  if (output != "-" && EvaluationKeepingOf(output, WithExtension(output, ".GOBD")) != EvaluationKeeping::kReplaceable) {
    // An unchanged result counts as success, so evaluating a stored readout again does not fail
    // merely because its evaluation is kept.
    if (FileHolds(output, produced)) return kExitSuccess;
    return Failure("cannot write " + output + ": it is kept as it is (read-only, or stored with its readout); use -o");
  }
  if (!WriteOutput(output, produced)) return Failure("cannot write " + output);
  return kExitSuccess;
}

}  // namespace

int RunEvaluateCommand(const Arguments& args, CommonOptions options) {
  return RunFileCommand(args, options, "evaluate", kEvaluateHelp, ".csv", [](KeySession&) {
    // BuildEvaluation needs a place for the times; they are not used afterwards.
    EvaluationTimes times;
    return BuildEvaluation(HeldDeviceMemory(), RestoreJournalOption(), times);
  });
}

int RunMacroCommand(const Arguments& args, CommonOptions options) {
  return RunFileCommand(args, options, "macro", kMacroHelp, ".tst", [](KeySession&) {
    // What the macro leaves out, because no key of the register types it.
    std::vector<std::string> notices;
    std::string macro = BuildProgrammingMacro(&notices);
    // The notices go to stderr in UTF-8, apart from the macro, which is returned unconverted and
    // may itself go to stdout.
    for (const std::string& notice : notices) std::fprintf(stderr, "%s\n", Windows1252ToUtf8(notice).c_str());
    return macro;
  });
}

}  // namespace ferli::cli
