// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "console_register.h"
#include "journal.h"
#include "key_session.h"
#include "pc_clock.h"
#include "pc_text.h"
#include "piped_input.h"

namespace ferli::cli {

// Runs a key string on a register without a window and reports its printed lines and its display.
// The string is gone through twice by ForEachKeyStep: CheckKeys first only parses it and warns,
// then RunKeysCommand runs each step on the session. ForEachKeyPiece delivers the bytes from the
// arguments, a file or a buffer, and a KeyScriptReader turns them into steps, so a regular key
// file needs one block of memory whatever its length. Saving comes last, after the output has been
// flushed.
const char* const kKeysHelp =
    "Usage: ferli [--clock YYYY-MM-DDTHH:MM:SS] keys [--load FILE] [--save FILE] [--trace]\n"
    "                  [--journal] [--key-file FILE | KEYS...]\n"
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
    "A byte that is no register key does nothing there; it is warned about on\n"
    "stderr with its position in the keys (counted from 1).\n"
    "\n"
    "Output: every printed line as 'P <line>', then 'D1 <line 1>' and 'D2 <line 2>'\n"
    "of the display after the last step. With --trace the output is per step:\n"
    "'K <token>', the step's P lines, then D1 and D2; the start is the step 'start'.\n"
    "\n"
    "Options:\n"
    "  --load FILE   start from a programming-data file, readout or macro; a file\n"
    "                that cannot be read, or whose load reports it faulty, is exit 1;\n"
    "                \"-\" (stdin) or a pipe is read as 'ferli evaluate -' reads it\n"
    "  --save FILE   save the programming data after the last step (and, unless\n"
    "                the settings say LOESCHE_CSV=JA, its CSV evaluation beside it)\n"
    "  --trace       print the display after every step\n"
    "  --journal     the register keeps its journal: every single record is stored\n"
    "                and counted, and a full journal refuses further sales\n"
    "  --key-file F  take the keys from the file F instead of KEYS (line ends in it\n"
    "                are skipped); a key string of any length runs in the same memory;\n"
    "                \"-\" (stdin) or a pipe is read whole, at most 1 MiB\n"
    "  --clock T     the PC clock stands at local time T and moves only with {T n}\n"
    "  --settings F  read the settings file F as the program reads its own\n";

namespace {

// The most bytes in one piece of a key file: 150000 bytes come as pieces of 65536, 65536 and
// 18928.
constexpr std::size_t kKeyFileBlock = 65536;

// Hands the key string to take piece by piece: each argument, or the key
// file block by block, so that it is never held whole. Standard input or a
// pipe can be read only once: piped then holds what was read of it. False
// with the reason when the key file cannot be read; take returns false to
// stop.
bool ForEachKeyPiece(const CommandLine& line, const std::string& keyFile, const std::optional<std::string>& piped,
                     const std::function<bool(std::string_view)>& take, std::string& error) {
  if (piped) {
    for (std::size_t at = 0; at < piped->size(); at += kKeyFileBlock) {
      // A stop asked for by take still returns true, because false is kept for read errors. The
      // caller learns from its reader why it stopped.
      if (!take(std::string_view(*piped).substr(at, kKeyFileBlock))) return true;
    }
    return true;
  }
  if (keyFile.empty()) {
    for (const std::string_view piece : line.positional) {
      if (!take(piece)) return true;
    }
    return true;
  }
  // The pointer closes the file on each way out, and it does not call fclose when the open failed
  // and it is null.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(keyFile.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot read the key file " + keyFile + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> block(kKeyFileBlock);
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), file.get());
    if (count > 0 && !take(std::string_view(block.data(), count))) return true;
    // A short count means the end of the file or an error, which ferror tells apart below. A file
    // of exactly 65536 bytes needs a second read, which gives 0 bytes and is not handed to take.
    if (count < block.size()) break;
  }
  if (std::ferror(file.get()) != 0) {
    error = "cannot read the key file " + keyFile + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string ShownByte(uint8_t code) {
  char text[16];
  // Only printable ASCII is shown as itself: the byte 0x41 gives 'A' in quotes, while 0xE4 is
  // written out as 0xE4. The warning thus holds no raw control byte and no broken UTF-8.
  if (code >= 0x20 && code < 0x7F) {
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(code));
  } else {
    std::snprintf(text, sizeof text, "0x%02X", unsigned{code});
  }
  return text;
}

// Hands each step of the key string to take as it is read. Returns
// kExitFailure when the key file cannot be read, kExitUsage (with the
// message) when the key string is malformed.
int ForEachKeyStep(const CommandLine& line, const std::string& keyFile, const std::optional<std::string>& piped,
                   const std::function<void(const KeyStep&)>& take) {
  // One reader serves all the pieces, so a step in braces may begin in one piece and end in the
  // next. The flag says that the keys come from a key file, where line ends are skipped.
  KeyScriptReader reader(!keyFile.empty());
  std::string error;
  const bool read = ForEachKeyPiece(
      line, keyFile, piped,
      [&](std::string_view piece) {
        reader.Add(piece);
        for (KeyStep step; reader.Next(step);) take(step);
        return !reader.Failed();
      },
      error);
  if (!read) return Failure(error);
  // Asked after the last piece, when no more bytes can complete an open step. A parse error that
  // stopped the pieces early also arrives here, since read is then true, and so becomes a usage
  // error and not a read failure.
  if (!reader.Finish()) return UsageError("keys: " + reader.Error(), "keys");
  return kExitSuccess;
}

// Reads the whole key string once before the register starts, so that a
// malformed one is a usage error with nothing run, and warns of every byte
// that is no register key.
int CheckKeys(const CommandLine& line, const std::string& keyFile, const std::optional<std::string>& piped) {
  return ForEachKeyStep(line, keyFile, piped, [](const KeyStep& step) {
    const auto code = static_cast<uint8_t>(step.value);
    // The kind must be tested too, since value is a key code only for such a step. The warning
    // does not change the result, so the key string still runs.
    if (step.kind == KeyStep::Kind::KeyCode && !IsRegisterKeyCode(code)) {
      std::fprintf(stderr, "ferli: keys: warning: %s at position %zu is no register key\n", ShownByte(code).c_str(),
                   step.position);
    }
  });
}

void PrintLines(KeySession& session) {
  // Called after the start and after each step, so that the lines stand under the step that
  // printed them.
  for (const std::string& line : session.TakePrinted()) {
    std::printf("P %s\n", Windows1252ToUtf8(line).c_str());
  }
}

void PrintDisplay(const KeySession& session) {
  std::printf("D1 %s\nD2 %s\n", Windows1252ToUtf8(session.DisplayLine1()).c_str(),
              Windows1252ToUtf8(session.DisplayLine2()).c_str());
}

}  // namespace

// Works from what costs nothing to refuse towards what has effects: first the options and their
// clashes, then the check of the keys, then the register, and the save at the end. A usage error
// found on the way to the register leaves nothing run.
int RunKeysCommand(const Arguments& args, CommonOptions options) {
  CommandLine line;
  line.command = "keys";
  line.valueOptions = {"--load", "--save", "--key-file"};
  line.flagOptions = {"--trace", "--journal"};
  line.restArePositional = true;
  if (const int parsed = ParseCommandLine(args, kKeysHelp, options, line); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  const std::string loadPath = line.Value("--load");
  const std::string savePath = line.Value("--save");
  const bool trace = line.Flag("--trace");
  const std::string keyFile = line.Value("--key-file");
  if (!keyFile.empty() && !line.positional.empty())
    return UsageError("keys: give --key-file or KEYS, not both", "keys");
  if (keyFile == "-" && loadPath == "-")
    return UsageError("keys: standard input can be --load or --key-file, not both", "keys");
  if (savePath == "-")
    return UsageError("keys: --save needs a file; the programming data has its evaluation beside it", "keys");
  std::optional<std::string> piped;
  if (keyFile == "-" || IsPipeOrDevice(keyFile)) {
    std::string reason;
    // Read whole because the keys are gone through twice and a pipe gives its bytes only once.
    // When piped is set, both passes take the keys from it and not from the file.
    if (!ReadPathAtMost(keyFile, kPipedKeysLimit, piped.emplace(), reason)) {
      return Failure("cannot read the key file " + (keyFile == "-" ? std::string("(standard input)") : keyFile) + ": " +
                     reason);
    }
  }
  if (const int checked = CheckKeys(line, keyFile, piped); checked != kExitSuccess) return checked;

  // Set before the session is made and the file is loaded, so that the start already runs under
  // it. Without --journal the switch is turned off, not left as it was.
  KeepJournal(line.Flag("--journal"));
  KeySession session(options.clock.value_or(LocalWallClockSeconds()));
  if (!ApplySettings(session, options)) return kExitFailure;
  if (const int started = StartFromFile(session, loadPath); started != kExitSuccess) return started;
  if (trace) std::printf("K start\n");
  // Lines printed by the start appear without --trace as well; only the K line and the display
  // depend on it here.
  PrintLines(session);
  if (trace) PrintDisplay(session);
  // The keys run as they are read: only the step at hand is held. The key
  // file may have changed since it was checked.
  const int ran = ForEachKeyStep(line, keyFile, piped, [&](const KeyStep& step) {
    session.Run(step);
    if (trace) std::printf("K %s\n", step.token.c_str());
    PrintLines(session);
    if (trace) PrintDisplay(session);
  });
  // Reached with a failure when the key file has become unreadable or malformed since the check.
  // Some steps may have run by then, but no final display follows and nothing is saved.
  if (ran != kExitSuccess) return ran;
  if (!trace) PrintDisplay(session);
  // Flushed before the save, so that output that cannot be written ends the command with the save
  // file untouched.
  if (std::fflush(stdout) != 0) return Failure("cannot write the output");
  if (!savePath.empty()) {
    if (!SaveProgrammingData(session, savePath)) return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace ferli::cli
