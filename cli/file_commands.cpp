#include "file_commands.h"

#include <cstdio>

#include "console_register.h"
#include "csv_evaluation.h"
#include "desktop_settings.h"
#include "macro_file.h"
#include "pc_clock.h"

namespace ferli::cli {

const char* const kEvaluateHelp =
    "Usage: ferli [--settings FILE] [--clock T] evaluate [-o OUT] FILE\n"
    "\n"
    "Loads FILE as the program opens a file (programming data, readout or macro)\n"
    "and writes the CSV evaluation of the register to OUT (default: FILE with\n"
    "\".csv\" in place of its extension; \"-\" is stdout). A file whose load reports\n"
    "it faulty is exit 1 with the notices on stderr. Opening a readout also\n"
    "writes its evaluation beside it, as the program does.\n";

const char* const kMacroHelp =
    "Usage: ferli [--settings FILE] [--clock T] macro [-o OUT] FILE\n"
    "\n"
    "Loads FILE and writes the keystroke macro that programs a register with its\n"
    "programming data to OUT (default: FILE with \".tst\" in place of its\n"
    "extension; \"-\" is stdout).\n";

namespace {

struct FileCommand {
  std::string output;
  std::string input;
};

// Parses [-o OUT] FILE; returns kExitSuccess or a usage error.
int ParseFileCommand(const std::vector<std::string>& args, CommonOptions& options, const char* help,
                     FileCommand& command, bool& helpShown) {
  helpShown = false;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (TakeCommonOption(args, i, options, error)) {
      if (!error.empty()) return UsageError(error);
    } else if (args[i] == "--help") {
      std::fputs(help, stdout);
      helpShown = true;
      return kExitSuccess;
    } else if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 >= args.size()) return UsageError(args[i] + " needs a file");
      command.output = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 1) return UsageError("expected exactly one FILE");
  command.input = positional[0];
  return kExitSuccess;
}

template <typename Produce>
int RunFileCommand(const std::vector<std::string>& args, CommonOptions options, const char* help,
                   const char* extension, Produce produce) {
  FileCommand command;
  bool helpShown = false;
  if (const int parsed = ParseFileCommand(args, options, help, command, helpShown); parsed != kExitSuccess) {
    return parsed;
  }
  if (helpShown) return kExitSuccess;
  if (command.output.empty()) command.output = WithExtension(command.input, extension);
  if (command.output == command.input) return UsageError("the output would replace " + command.input + "; use -o");

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (!ApplySettings(session, options)) return kExitFailure;
  if (const int started = StartFromFile(session, command.input); started != kExitSuccess) return started;
  session.TakePrinted();
  if (!WriteOutput(command.output, produce(session))) return Failure("cannot write " + command.output);
  return kExitSuccess;
}

}  // namespace

int RunEvaluateCommand(const std::vector<std::string>& args, CommonOptions options) {
  return RunFileCommand(args, options, kEvaluateHelp, ".csv", [](KeySession&) {
    EvaluationTimes times;
    return BuildEvaluation(RestoreJournalOption(), times);
  });
}

int RunMacroCommand(const std::vector<std::string>& args, CommonOptions options) {
  return RunFileCommand(args, options, kMacroHelp, ".tst", [](KeySession&) { return BuildProgrammingMacro(); });
}

}  // namespace ferli::cli
