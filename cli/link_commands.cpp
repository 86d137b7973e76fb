#include "link_commands.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "console_register.h"
#include "desktop_settings.h"
#include "line_session.h"
#include "macro_file.h"
#include "pc_clock.h"
#include "text_format.h"

namespace ferli::cli {

const char* const kReadoutHelp =
    "Usage: ferli [--settings FILE] [--clock T] readout --device DEV [--folder DIR]\n"
    "\n"
    "Reads a register's memory out over the serial line DEV (\"Hole Kassendaten\")\n"
    "and files it as a readout in DIR (default: the settings' readout folder, else\n"
    "the current directory), with its CSV evaluation beside it. Prints the\n"
    "notices as they appear and the names of the stored files; a progress bar\n"
    "goes to stderr while the bytes flow. The register gets its acknowledgement\n"
    "only once the files are safely stored. Exit 0 when stored, 1 otherwise.\n";

const char* const kProgramHelp =
    "Usage: ferli [--settings FILE] [--clock T] program --device DEV FILE\n"
    "\n"
    "Loads FILE and programs the register on the serial line DEV with its\n"
    "programming data (\"Programmiere Kasse\"): the keystroke macro is written\n"
    "beside FILE, typed on the register byte by byte, and the register's clock is\n"
    "set afterwards.\n";

const char* const kSendHelp =
    "Usage: ferli [--settings FILE] [--clock T] send --device DEV FILE.tst\n"
    "\n"
    "Types the macro file on the register on the serial line DEV (\"Makro senden\"),\n"
    "then sets the register's clock. Only a keystroke macro is sent: a programming-\n"
    "data file (.fer), a readout (.GOBD) or a file holding NUL or other control\n"
    "bytes is refused (exit 1); 'ferli program' programs a register from a file.\n";

namespace {

// Parses the options of a link command: --device, and --folder where allowed.
int ParseLinkCommand(const std::vector<std::string>& args, const char* help, bool withFolder, CommonOptions& options,
                     CommandLine& line) {
  line.valueOptions = {"--device"};
  if (withFolder) line.valueOptions.push_back("--folder");
  const int parsed = ParseCommandLine(args, help, options, line);
  if (parsed != kExitSuccess) return parsed;
  if (line.Value("--device").empty()) return UsageError("--device DEV is needed");
  return kExitSuccess;
}

// A transfer runs in real time: without --clock the register sees the
// running PC clock, as the desktop program's register does.
void FollowWallClock(const CommonOptions& options) {
  if (!options.clock) SetPcClock(nullptr);
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace

int RunReadoutCommand(const std::vector<std::string>& args, CommonOptions options) {
  CommandLine line;
  if (const int parsed = ParseLinkCommand(args, kReadoutHelp, true, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (!line.positional.empty()) return UsageError("readout takes no FILE");
  const std::string device = line.Value("--device");
  const std::string folderOption = line.Value("--folder");

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  FollowWallClock(options);
  if (!ApplySettings(session, options)) return kExitFailure;
  if (!folderOption.empty()) {
    std::vector<std::string> notices;
    session.Link().Settings().readoutFolder = folderOption;
    CompleteReadoutFolder(session.Link().Settings().readoutFolder, notices);
  }
  session.Start("");
  session.TakePrinted();
  LineSession transfer(session);
  if (!transfer.Open(device)) return kExitFailure;

  const std::string folder = session.Link().Settings().readoutFolder;
  const std::set<std::string> before = FilesIn(folder);
  session.Link().StartReadout();
  transfer.RunTransfer();
  if (session.Link().ReadoutsStored() == 0) return Failure("the readout was not stored");
  for (const std::string& name : FilesIn(folder)) {
    if (before.count(name) == 0 && name.rfind("ferli_tmp", 0) != 0) std::printf("stored %s%s\n", folder.c_str(), name.c_str());
  }
  if (session.Link().AcknowledgementsLost() != 0) {
    return Failure("the register did not get the acknowledgement and still holds its data");
  }
  return kExitSuccess;
}

namespace {

// Only a keystroke macro is typed on the register: any other file would run
// its bytes as keys.
int CheckMacroToSend(const std::string& file) {
  const MacroFileCheck check = CheckMacroFile(file);
  std::string why;
  switch (check.problem) {
    case MacroFileProblem::kNone:
      return kExitSuccess;
    case MacroFileProblem::kUnreadable:
      return Failure("cannot read " + file);
    case MacroFileProblem::kProgrammingData:
      why = "a programming-data file";
      break;
    case MacroFileProblem::kReadout:
      why = "a readout";
      break;
    case MacroFileProblem::kNotKeys:
      why = FormatText("byte 0x%02X at offset %llu is no key", unsigned{check.byte},
                       static_cast<unsigned long long>(check.offset));
      break;
  }
  return Failure(file + " is not a keystroke macro (" + why +
                 "); to program a register with a file's data use 'ferli program --device DEV " + file + "'");
}

int RunMacroTransfer(const std::vector<std::string>& args, CommonOptions options, const char* help, int mode) {
  CommandLine line;
  if (const int parsed = ParseLinkCommand(args, help, false, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (line.positional.size() != 1) return UsageError("expected exactly one FILE");
  const std::string& file = line.positional[0];

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  FollowWallClock(options);
  if (!ApplySettings(session, options)) return kExitFailure;
  if (mode == 1) {
    if (const int started = StartFromFile(session, file); started != kExitSuccess) return started;
  } else {
    session.Start("");
    if (const int checked = CheckMacroToSend(file); checked != kExitSuccess) return checked;
  }
  session.TakePrinted();
  LineSession transfer(session);
  if (!transfer.Open(line.Value("--device"))) return kExitFailure;
  if (!session.Link().StartMacroSend(file, mode)) {
    PrintPanelMessages(session.Panel());
    return Failure("the transfer was not started");
  }
  PrintPanelMessages(session.Panel());  // what the programming macro leaves out
  transfer.RunTransfer();
  if (!session.Panel().messages.empty()) return Failure("the transfer did not end as it should");
  return kExitSuccess;
}

}  // namespace

int RunProgramCommand(const std::vector<std::string>& args, CommonOptions options) {
  return RunMacroTransfer(args, options, kProgramHelp, 1);
}

int RunSendCommand(const std::vector<std::string>& args, CommonOptions options) {
  return RunMacroTransfer(args, options, kSendHelp, 2);
}

}  // namespace ferli::cli
