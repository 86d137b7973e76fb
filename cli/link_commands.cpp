// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_commands.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>

#include "console_register.h"
#include "line_session.h"
#include "macro_file.h"
#include "manifest.h"
#include "pc_clock.h"
#include "readout_file.h"
#include "settings_file.h"
#include "text_format.h"

namespace ferli::cli {

// Runs the three commands that reach a register over a serial line. RunReadoutCommand stands
// alone, while program and send share RunMacroTransfer, told apart by a mode of 1 or 2. Both paths
// parse their options, set up a KeySession with clock and settings, open a LineSession on the
// device, start the transfer on the session's link and hand control to RunTransfer, which returns
// once the transfer has ended. The outcome is then read from the link, the panel's messages and
// the progress object, and turned into an exit status.
const char* const kReadoutHelp =
    "Usage: ferli [--settings FILE] [--clock T] readout --device DEV [--folder DIR]\n"
    "\n"
    "Reads a register's memory out over the serial line DEV (\"Hole Kassendaten\")\n"
    "and files it as a readout in DIR (default: the settings' readout folder, else\n"
    "the current directory), with its CSV evaluation beside it. The names of the\n"
    "stored files go to stdout; the notices, as they appear, to stderr, and on a\n"
    "terminal a progress bar while the bytes flow. The register gets its\n"
    "acknowledgement only once the files are safely stored. Exit 0 when stored,\n"
    "1 otherwise.\n";

const char* const kProgramHelp =
    "Usage: ferli [--settings FILE] [--clock T] program --device DEV [--verify] FILE\n"
    "\n"
    "Loads FILE and programs the register on the serial line DEV with its\n"
    "programming data (\"Programmiere Kasse\"): the keystroke macro is written\n"
    "beside FILE, typed on the register byte by byte, and the register's clock is\n"
    "set afterwards. Notices go to stderr, and on a terminal a progress bar; the\n"
    "line that ends it says what was done.\n"
    "\n"
    "  --verify   read the register out once its clock is set and compare its\n"
    "             programming data with what was sent, field by field; each field\n"
    "             that differs is named on stderr and the exit status is 1. The\n"
    "             readout is not stored, and it is acknowledged only when the\n"
    "             register holds no sales data, so verifying never deletes any.\n";

const char* const kSendHelp =
    "Usage: ferli [--settings FILE] [--clock T] send --device DEV FILE.tst\n"
    "\n"
    "Types the macro file on the register on the serial line DEV (\"Makro senden\"),\n"
    "then sets the register's clock. Only a keystroke macro is sent: a programming-\n"
    "data file (.fer), a readout (.GOBD) or a file holding NUL or other control\n"
    "bytes is refused (exit 1); 'ferli program' programs a register from a file.\n"
    "Notices go to stderr, and on a terminal a progress bar; the line that ends\n"
    "it says what was done.\n";

namespace {

// Parses the options of a link command: --device, and --folder where allowed.
int ParseLinkCommand(const Arguments& args, const char* command, const char* help, bool withFolder,
                     CommonOptions& options, CommandLine& line) {
  // The result is kExitSuccess when the command may go on, kHelpShown after the help text, or the
  // status of a usage error. Callers turn kHelpShown into exit 0 and pass the others on unchanged.
  line.command = command;
  line.valueOptions = {"--device"};
  if (withFolder) line.valueOptions.push_back("--folder");
  // command is a plain char pointer, so == on it would compare addresses; the string_view makes it
  // compare the letters.
  if (std::string_view(command) == "program") line.flagOptions = {"--verify"};
  const int parsed = ParseCommandLine(args, help, options, line);
  if (parsed != kExitSuccess) return parsed;
  // An empty value counts as missing, so a script that passes --device "$DEV" with DEV unset ends
  // here, before a session exists.
  if (line.Value("--device").empty()) return UsageError("--device DEV is needed", command);
  return kExitSuccess;
}

// A transfer runs in real time: without --clock the register sees the
// running PC clock, as the desktop program's register does.
void FollowWallClock(const CommonOptions& options) {
  if (!options.clock) SetPcClock(nullptr);
}

// Lists the names in a folder so that two calls, before and after a transfer, show by their
// difference what was added. An empty folder name means the current directory. Thanks to the
// error_code, a folder that cannot be opened gives an empty set instead of an exception.
// Subfolders are listed too.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ignored;
#ifdef _WIN32
  // The names are UTF-8; a path made of a narrow string would read them in
  // the ANSI code page.
  const std::string where = folder.empty() ? "." : folder;
  for (const auto& entry : std::filesystem::directory_iterator(std::u8string(where.begin(), where.end()), ignored)) {
    const std::u8string name = entry.path().filename().u8string();
    names.insert(std::string(name.begin(), name.end()));
  }
#else
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
#endif
  return names;
}

}  // namespace

int RunReadoutCommand(const Arguments& args, CommonOptions options) {
  CommandLine line;
  if (const int parsed = ParseLinkCommand(args, "readout", kReadoutHelp, true, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (!line.positional.empty()) return UsageError("readout takes no FILE", "readout");
  const std::string device = line.Value("--device");
  const std::string folderOption = line.Value("--folder");

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  FollowWallClock(options);
  if (!ApplySettings(session, options)) return kExitFailure;
  // This has to follow ApplySettings, so that --folder wins over the folder from the settings
  // file. The completed path stays in the settings, and the listing below reads it back from
  // there.
  if (!folderOption.empty()) {
    session.Session().Settings().readoutFolder = folderOption;
    CompleteReadoutFolder(session.Session().Settings().readoutFolder);
  }
  session.Start("");
  session.TakePrinted();
  // Declared after session and so destroyed before it: LineSession's destructor closes the port
  // through the session's link, which must still exist then. The early returns below rely on this
  // too.
  LineSession transfer(session);
  if (!transfer.Open(device)) return kExitFailure;

  const std::string folder = session.Session().Settings().readoutFolder;
  // Taken before StartReadout, because a later listing could already hold the new files, and they
  // would not be reported. Only names are compared: a file that was there before goes unmentioned
  // even if its content has changed.
  const std::set<std::string> before = FilesIn(folder);
  session.Link().StartReadout();
  transfer.RunTransfer();
  if (session.Link().ReadoutsStored() == 0) return Failure("the readout was not stored");
  // The folder is printed directly before the name, so it has to end with its separator already:
  // "/data/" and a new file a.GOBD give "stored /data/a.GOBD".
  for (const std::string& name : FilesIn(folder)) {
    // No stored readout's name begins like the program's own files.
    if (before.count(name) == 0 && !name.starts_with(kOwnNameStem) && name != kManifestName)
      std::printf("stored %s%s\n", folder.c_str(), name.c_str());
  }
  // By now the files are stored and named on stdout. The exit status still becomes 1, so that a
  // script learns that the register has kept its data.
  if (session.Link().AcknowledgementsLost() != 0) {
    return Failure("the register did not get the acknowledgement and still holds its data");
  }
  if (session.Link().CopiesFailed() != 0) return Failure("the readout is stored, but its second copy failed");
  return kExitSuccess;
}

namespace {

// Only a keystroke macro is typed on the register: any other file would run
// its bytes as keys.
int CheckMacroToSend(const std::string& file) {
  // kNone and the cases with a message of their own return at once. The others only fill why and
  // share the closing message, which points to 'ferli program'.
  const MacroFileCheck check = CheckMacroFile(file);
  std::string why;
  switch (check.problem) {
    case MacroFileProblem::kNone: return kExitSuccess;
    case MacroFileProblem::kUnreadable: return Failure("cannot read " + file + ": " + WhyUnreadable(file));
    case MacroFileProblem::kProgrammingData: why = "a programming-data file"; break;
    case MacroFileProblem::kReadout: why = "a readout"; break;
    case MacroFileProblem::kNotRegular:
      return Failure(file + " is not a keystroke macro: not a regular file, but a folder, a device or a pipe");
    case MacroFileProblem::kTooLong:
      why = FormatText("longer than %u bytes, longer than any keystroke macro", static_cast<unsigned>(kMacroFileLimit));
      break;
    case MacroFileProblem::kNotKeys:
      // The casts fit the arguments to %X and %llu whatever the width of the fields. Byte 0 at
      // offset 12 gives "byte 0x00 at offset 12 is no key".
      why = FormatText("byte 0x%02X at offset %llu is no key", unsigned{check.byte},
                       static_cast<unsigned long long>(check.offset));
      break;
  }
  return Failure(file + " is not a keystroke macro (" + why +
                 "); to program a register with a file's data use 'ferli program --device DEV " + file + "'");
}

// The end of "program --verify": the differences themselves went to stderr
// from the message list as they appeared.
int VerificationResult(const RegisterLink::Verification& verification, const TransferProgress& done,
                       const std::string& device, const std::string& file) {
  using Outcome = RegisterLink::Verification::Outcome;
  // Differences come first because they have a count to report. Any outcome that is neither
  // kDiffers nor kMatches falls to the next check, so the success line is printed for a match
  // alone.
  if (verification.outcome == Outcome::kDiffers) {
    return Failure(FormatText("the register on %s holds %u fields of %s otherwise than they were sent", device.c_str(),
                              static_cast<unsigned>(verification.differences.size()), file.c_str()));
  }
  if (verification.outcome != Outcome::kMatches) return Failure("the programming was not verified");
  // A readout left unacknowledged is no failure here: the line adds the reason and the exit status
  // stays 0.
  std::printf("programmed the register on %s with %s: %u bytes typed, clock set, verified%s\n", device.c_str(),
              file.c_str(), static_cast<unsigned>(done.MacroBytesSent()),
              verification.acknowledged ? "" : " (readout not acknowledged: the register holds sales data)");
  // stdout may be buffered, so a full disk can show itself only at the flush. Without this check
  // the command could report success for a line nobody received.
  return std::fflush(stdout) == 0 ? kExitSuccess : Failure("cannot write the output");
}

// The mode goes on to StartMacroSend, decides how FILE is loaded or checked, and picks the wording
// of the closing line. command has to agree with it, since ParseLinkCommand allows --verify by the
// command's name.
int RunMacroTransfer(const Arguments& args, CommonOptions options, const char* command, const char* help, int mode) {
  CommandLine line;
  if (const int parsed = ParseLinkCommand(args, command, help, false, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  if (line.positional.size() != 1) return UsageError("expected exactly one FILE", command);
  const std::string file(line.positional[0]);

  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  FollowWallClock(options);
  if (!ApplySettings(session, options)) return kExitFailure;
  // Program starts the session from FILE; send starts it empty and checks the file on its own.
  // Both come before the port is opened, so a refused FILE never touches the line.
  if (mode == 1) {
    if (const int started = StartFromFile(session, file); started != kExitSuccess) return started;
  } else {
    session.Start("");
    if (const int checked = CheckMacroToSend(file); checked != kExitSuccess) return checked;
  }
  session.TakePrinted();
  LineSession transfer(session);
  const std::string device = line.Value("--device");
  if (!transfer.Open(device)) return kExitFailure;
  const bool verify = line.Flag("--verify");
  const bool started = verify ? session.Link().StartProgramAndVerify(file) : session.Link().StartMacroSend(file, mode);
  // RunTransfer leaves its loop only after it has seen a transfer under way, so calling it after a
  // refused start could wait without end.
  if (!started) {
    PrintPanelMessages(session.Panel());
    return Failure("the transfer was not started");
  }
  PrintPanelMessages(session.Panel());  // what the programming macro leaves out
  // Told before RunTransfer, which feeds this same progress object with received bytes and ticks.
  // The byte count in the closing line comes from it as well.
  transfer.Progress().ExpectMacro(session.Link().MacroPath());
  transfer.RunTransfer();
  // Verification returns ahead of the message check below, because its differences stand in that
  // same list and it judges them itself.
  if (verify) return VerificationResult(session.Link().LastVerification(), transfer.Progress(), device, file);
  // RunTransfer returns no result, so a message left in the panel's list is what marks a failure.
  // Its text has already gone to stderr.
  if (!session.Panel().messages.empty()) return Failure("the transfer did not end as it should");
  const TransferProgress& done = transfer.Progress();
  const std::string what = mode == 1 ? "programmed the register on " + device + " with " + file
                                     : "sent " + file + " to the register on " + device;
  std::printf("%s: %u bytes typed, clock %s\n", what.c_str(), static_cast<unsigned>(done.MacroBytesSent()),
              done.ClockSet() ? "set" : "not set");
  return std::fflush(stdout) == 0 ? kExitSuccess : Failure("cannot write the output");
}

}  // namespace

int RunProgramCommand(const Arguments& args, CommonOptions options) {
  return RunMacroTransfer(args, options, "program", kProgramHelp, 1);
}

int RunSendCommand(const Arguments& args, CommonOptions options) {
  return RunMacroTransfer(args, options, "send", kSendHelp, 2);
}

}  // namespace ferli::cli
