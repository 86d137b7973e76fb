#include "keys_command.h"

#include <cstdio>

#include "console_register.h"
#include "file_commands.h"
#include "key_session.h"
#include "pc_clock.h"
#include "pc_text.h"

namespace ferli::cli {

const char* const kKeysHelp =
    "Usage: ferli [--clock YYYY-MM-DDTHH:MM:SS] keys [--load FILE] [--save FILE] [--trace] [KEYS...]\n"
    "\n"
    "Runs the register without a window. It starts as the desktop program starts\n"
    "(without --load the register starts cleared), then takes KEYS, all remaining\n"
    "arguments concatenated. Each byte is one register key:\n"
    "  A..Z [ \\ ] ^   the 30 article keys      0..9 .   digits and comma\n"
    "  e Enter   l Reset   i Info   f Frei   k Storno\n"
    "  a b c     Preis 1..3                  d   Preis 4 (second currency)\n"
    "  m..x      select the operator with key number 1..12 (operator mode)\n"
    "Steps in braces:\n"
    "  {K n}     present operator key n to the register\n"
    "  {T n}     n seconds pass on the register's clock\n"
    "  {P code}  a PC key code (decimal or 0x hex), as a click or a typed key\n"
    "\n"
    "Output: every printed line as 'P <line>', then 'D1 <line 1>' and 'D2 <line 2>'\n"
    "of the display after the last step. With --trace the output is per step:\n"
    "'K <token>', the step's P lines, then D1 and D2; the start is the step 'start'.\n"
    "\n"
    "Options:\n"
    "  --load FILE   start from a programming-data file, readout or macro; a file\n"
    "                that cannot be read, or whose load reports it faulty, is exit 1\n"
    "  --save FILE   save the programming data after the last step (and, unless\n"
    "                the settings say LOESCHE_CSV=JA, its CSV evaluation beside it)\n"
    "  --trace       print the display after every step\n"
    "  --clock T     the PC clock stands at local time T and moves only with {T n}\n"
    "  --settings F  read the settings file F as the program reads its own\n";

namespace {

void PrintLines(KeySession& session) {
  for (const std::string& line : session.TakePrinted()) {
    std::printf("P %s\n", Windows1252ToUtf8(line).c_str());
  }
}

void PrintDisplay(const KeySession& session) {
  std::printf("D1 %s\nD2 %s\n", Windows1252ToUtf8(session.DisplayLine1()).c_str(),
              Windows1252ToUtf8(session.DisplayLine2()).c_str());
}

}  // namespace

int RunKeysCommand(const std::vector<std::string>& args, CommonOptions options) {
  CommandLine line;
  line.valueOptions = {"--load", "--save"};
  line.flagOptions = {"--trace"};
  line.restArePositional = true;
  if (const int parsed = ParseCommandLine(args, kKeysHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  const std::string loadPath = line.Value("--load");
  const std::string savePath = line.Value("--save");
  const bool trace = line.Flag("--trace");
  std::string keys;
  for (const std::string& part : line.positional) keys += part;

  std::vector<KeyStep> steps;
  std::string error;
  if (!ParseKeyScript(keys, steps, error)) return UsageError("keys: " + error);
  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (!ApplySettings(session, options)) return kExitFailure;
  if (const int started = StartFromFile(session, loadPath); started != kExitSuccess) return started;
  if (trace) std::printf("K start\n");
  PrintLines(session);
  if (trace) PrintDisplay(session);
  for (const KeyStep& step : steps) {
    session.Run(step);
    if (trace) std::printf("K %s\n", step.token.c_str());
    PrintLines(session);
    if (trace) PrintDisplay(session);
  }
  if (!trace) PrintDisplay(session);
  if (std::fflush(stdout) != 0) return Failure("cannot write the output");
  if (!savePath.empty()) {
    const int saved = session.Link().SaveFile(savePath);
    PrintPanelMessages(session.Panel());
    if (saved != 0) return SaveFailure(session.Link(), savePath);
  }
  return kExitSuccess;
}

}  // namespace ferli::cli
