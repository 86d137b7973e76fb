// SPDX-License-Identifier: GPL-3.0-or-later
// ferli festival: each register is programmed and saved, plays its day on
// its keys with the journal kept, and is read out as `ferli readout` reads
// a register over the line.
#include "festival_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "archive_store.h"
#include "console_register.h"
#include "durable_file.h"
#include "festival.h"
#include "journal.h"
#include "key_script.h"
#include "key_session.h"
#include "line_register.h"
#include "pc_clock.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_image.h"
#include "transfer_protocol.h"

namespace ferli::cli {

// Plans, plays and reads out a number of made-up registers in one process. ParseOptions yields
// checked options, then RunFestivalCommand loops over the registers: each plan goes through
// PlayRegister, which programs, plays and reads out one register and hands back the path of its
// stored readout. The registers share the global gImage and the global journal switch, so they run
// one after the other, with the memory reset before each session and the switch put back after the
// loop. The plans are collected because the replay script, written last, needs the opening and
// closing clock of each one.
const char* const kFestivalHelp =
    "Usage: ferli festival --out DIR [--registers N] [--seed S] [--date YYYY-MM-DD]\n"
    "\n"
    "Makes up a festival for trying the program on: N registers (default 12), each\n"
    "with a tenant (the first heading line), a price list with price levels,\n"
    "deposit combinations and Theken, operators with keys, a commission and a\n"
    "device number. Each plays a festival day on its keys with the journal kept\n"
    "(the clock runs from the morning to the night, busiest in the evening) and is\n"
    "then read out into DIR as 'ferli readout' files a readout: the read-only\n"
    ".GOBD and its .csv evaluation, named after tenant, first and last record and\n"
    "device number, with their entries in the folder's SHA256SUMS.\n"
    "\n"
    "DIR/quellen/ holds each register's programming file (kasse_NNN.fer) and the\n"
    "keys of its day (kasse_NNN.keys); 'sh DIR/quellen/wiederholen.sh kasse_NNN OUT'\n"
    "plays the day again with 'ferli keys', the journal kept, and reads it out\n"
    "over a pseudo-terminal into OUT, which gives the same .GOBD byte for byte.\n"
    "\n"
    "  --out DIR        the festival's folder (made when missing); one that holds\n"
    "                   a quellen/ folder already is refused (exit 1)\n"
    "  --registers N    1 to 999 registers (default 12)\n"
    "  --seed S         the festival drawn from S (0 to 2^64-1, default 1): the same\n"
    "                   seed and date give the same files\n"
    "  --date D         the festival's day (default 2027-07-17)\n"
    "\n"
    "A bar on stderr shows the progress when stderr is a terminal. Output: the\n"
    "stored readout of each register, one path a line.\n";

namespace {

constexpr const char* kDefaultDate = "2027-07-17";
// Also the most that the three digits in names such as kasse_001 can number.
constexpr unsigned kMostRegisters = 999;
// Bytes asked for at a time; a readout of 65536 bytes takes 16 chunks when each one is full.
constexpr std::size_t kReadoutPiece = 4096;

// Once ParseOptions has returned kExitSuccess, out is not empty, registers lies in 1 to 999 and
// dayStart is midnight of the day in local seconds since 1970. Later code relies on this without
// checking again.
struct FestivalOptions {
  std::string out;
  unsigned registers = kFestivalDefaultRegisters;
  uint64_t seed = 1;
  uint32_t dayStart = 0;
};

// Takes the whole text or nothing. "12" gives 12; "12x" stops before the end, "-1" is no number
// for an unsigned type, and a value too large for Number is reported as out of range, so these
// three give nullopt.
template <typename Number>
std::optional<Number> ParseDecimal(const std::string& text) {
  Number value{};
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (text.empty() || error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Any result but kExitSuccess means that the command must stop, with options perhaps only partly
// filled. kHelpShown is passed on as it is, and the caller turns it into success.
int ParseOptions(const Arguments& args, CommonOptions& common, FestivalOptions& options) {
  CommandLine line;
  line.command = "festival";
  line.valueOptions = {"--out", "--registers", "--seed", "--date"};
  if (const int parsed = ParseCommandLine(args, kFestivalHelp, common, line); parsed != kExitSuccess) return parsed;
  if (!line.positional.empty())
    return UsageError("festival: unexpected argument " + std::string(line.positional[0]), "festival");
  options.out = line.Value("--out");
  if (options.out.empty()) return UsageError("festival: --out DIR is needed", "festival");
  // Value returns an empty text for an option that was not given, so empty leaves the default in
  // place.
  if (const std::string text = line.Value("--registers"); !text.empty()) {
    const std::optional<unsigned> count = ParseDecimal<unsigned>(text);
    if (!count || *count == 0 || *count > kMostRegisters) {
      return UsageError("festival: --registers expects 1 to 999, got \"" + text + "\"", "festival");
    }
    options.registers = *count;
  }
  if (const std::string text = line.Value("--seed"); !text.empty()) {
    const std::optional<uint64_t> seed = ParseDecimal<uint64_t>(text);
    if (!seed) return UsageError("festival: --seed expects a number, got \"" + text + "\"", "festival");
    options.seed = *seed;
  }
  const std::string date = line.Value("--date").empty() ? kDefaultDate : line.Value("--date");
  // ParseClock gets a full date and time, hence the added midnight. The upper bound below is
  // 4294967295 - 172800 = 4294794495, which makes 2106-02-05 the last day accepted.
  const std::optional<uint32_t> start = ParseClock(date + "T00:00:00");
  // The day and the night after it must lie within the register's clock.
  if (date.size() != 10 || !start || *start < sys::kEarliestClock || *start > 0xFFFFFFFFu - 2 * 86400) {
    return UsageError("festival: --date expects YYYY-MM-DD from 2022-11-30 on, got \"" + date + "\"", "festival");
  }
  options.dayStart = *start;
  return kExitSuccess;
}

// The message on stderr; false, for the steps that fail with it.
bool Fails(const std::string& message) {
  Failure(message);
  return false;
}

// Makes only the last folder of the path, so a missing parent is an error. EEXIST also comes when
// a plain file has the name, so the stat decides, and ENOTDIR then replaces an errno that would
// only say that the name exists.
bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
    errno = ENOTDIR;
  }
  return Fails("cannot make the folder " + path + ": " + std::strerror(errno));
}

// The year byte counts from 1970, so 57 prints as 2027. The text has the form that --clock takes,
// as the replay script hands it over there.
std::string ClockText(uint32_t seconds) {
  uint8_t date[kBrokenDownTimeSize] = {};
  DateFromSeconds(seconds, date);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", date[kTimeYear] + 1970u, unsigned{date[kTimeMonth]},
                unsigned{date[kTimeDay]}, unsigned{date[kTimeHour]}, unsigned{date[kTimeMinute]},
                unsigned{date[kTimeSecond]});
  return text;
}

// Starts the register from the file as `ferli keys --load` starts it; the
// caller has given it the memory of a new process (gImage reset before the
// session was made).
bool StartRegister(KeySession& session, const std::string& path) {
  return StartFromFile(session, path) == kExitSuccess;
}

bool PlayKeys(KeySession& session, const std::string& keys) {
  // The flag has the value that `ferli keys` passes for a key file, so the keys are read here as
  // the replay reads them from kasse_NNN.keys.
  KeyScriptReader reader(true);
  reader.Add(keys);
  // Steps run as they are parsed, so those before a malformed one have already run when the
  // failure is reported.
  for (KeyStep step; reader.Next(step);) session.Run(step);
  if (reader.Failed() || !reader.Finish()) return Fails("festival: " + reader.Error());
  return true;
}

// The readout the register sends on the line, as the PC receives it.
std::vector<uint8_t> ReadOut() {
  // LineRegister is given no session: the register must already have been started, and its session
  // must still be alive, when this is called. The handshake goes first, then the request whose
  // answer the loop drains.
  LineRegister line;
  line.Receive(kHandshakeRequest);
  line.Receive(kReadoutRequest);
  std::vector<uint8_t> received;
  while (line.ReadoutPending()) {
    const std::span<const uint8_t> chunk = line.NextReadoutChunk(kReadoutPiece);
    received.insert(received.end(), chunk.begin(), chunk.end());
  }
  return received;
}

// The script that plays a register's day again from the sources and reads
// it out over a pseudo-terminal.
std::string ReplayScript(const std::vector<FestivalRegister>& plans) {
  std::string script =
      "#!/bin/sh\n"
      "# Plays a register's festival day again from its sources and reads it out\n"
      "# over a pseudo-terminal into FOLDER, as on the festival day:\n"
      "#   sh wiederholen.sh kasse_NNN FOLDER      (FERLI: the ferli to use)\n"
      "set -e\n"
      "here=$(dirname \"$0\")\n"
      "ferli=${FERLI:-ferli}\n"
      "case $1 in\n";
  // One case branch for each register sets the two clocks: the keys start at the opening and the
  // readout at the closing, as the sessions in PlayRegister do.
  for (const FestivalRegister& plan : plans) {
    script += "  " + FestivalSourceName(plan) + ") opening=" + ClockText(plan.opening) +
              " closing=" + ClockText(plan.closing) + " ;;\n";
  }
  // The register's first output line names its pseudo-terminal, which `read` takes for the
  // readout. The `cat` after it drains the rest, so that the register does not write into a closed
  // pipe. The .tag.csv removed at the end is the evaluation that --save puts beside the day's
  // file.
  script +=
      "  *) echo \"wiederholen.sh: no register $1\" >&2; exit 2 ;;\n"
      "esac\n"
      "[ -n \"$2\" ] || { echo \"wiederholen.sh: no FOLDER\" >&2; exit 2; }\n"
      "mkdir -p \"$2\"\n"
      "day=\"$2/$1.tag.fer\"\n"
      "\"$ferli\" --clock \"$opening\" keys --journal --load \"$here/$1.fer\" --key-file \"$here/$1.keys\" \\\n"
      "  --save \"$day\" >/dev/null\n"
      "\"$ferli\" --clock \"$closing\" register --pty --journal --load \"$day\" | {\n"
      "  read -r device\n"
      "  \"$ferli\" readout --device \"$device\" --folder \"$2\"\n"
      "  cat >/dev/null\n"
      "}\n"
      "rm -f \"$day\" \"$2/$1.tag.csv\"\n";
  return script;
}

void ShowProgress(bool draw, unsigned done, unsigned total) {
  if (!draw) return;
  constexpr unsigned kWidth = 40;
  // Whole-number division: 3 of 12 gives 3 * 40 / 12 = 10 marks and 30 dots. total must not be 0,
  // which the range of --registers ensures.
  const unsigned filled = done * kWidth / total;
  std::fprintf(stderr, "\r[%s%s] %u/%u", std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
               done, total);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// One register: programmed and saved, its day played and saved, then read
// out. Each step starts from a fresh memory, as the separate ferli runs of
// the replay do, so that both give the same readout.
bool PlayRegister(const FestivalRegister& plan, const FestivalOptions& options, const std::string& sources,
                  const std::string& folder, std::string& stored) {
  const std::string name = sources + FestivalSourceName(plan);
  const std::string programming = name + ".fer";
  const std::string day = name + ".tag.fer";
  {
    // The reset must come before the session is made, and the block ends that session before the
    // next reset. What one step leaves for the next therefore passes through the files, as between
    // separate runs.
    gImage = RegisterImage{};
    KeySession session(plan.programmed);
    if (!StartRegister(session, "")) return false;
    ProgramFestivalRegister(plan);
    if (WriteProgrammingFile(programming) != 0) {
      return Fails("cannot write " + programming + ": " + std::strerror(errno));
    }
  }
  if (!ReplaceFileDurably(name + ".keys", plan.keys)) {
    return Fails("cannot write " + name + ".keys: " + std::strerror(errno));
  }
  {
    gImage = RegisterImage{};
    KeySession session(plan.opening);
    if (!StartRegister(session, programming) || !PlayKeys(session, plan.keys)) return false;
    // This file carries the register's state from the opening session to the closing one; it is
    // only needed until that one has loaded it.
    if (WriteProgrammingFile(day) != 0) return Fails("cannot write " + day + ": " + std::strerror(errno));
  }
  gImage = RegisterImage{};
  KeySession session(plan.closing);
  // The result is kept for after the unlink, so that the day's file is removed whether or not the
  // load succeeded.
  const bool started = StartRegister(session, day);
  ::unlink(day.c_str());
  if (!started) return false;
  const std::vector<uint8_t> received = ReadOut();
  // Stored as every readout is stored: its files and their manifest entries
  // (without the settings, so without a second copy).
  const ReadoutStoreReport report = StoreReadoutInArchive(received, received.size(), folder, false, "").store;
  if (report.result != kReadoutStored) {
    // A name that is already taken is told in place of the general reason; when there is neither,
    // the message ends at the folder.
    std::string why = report.reason;
    if (!report.takenName.empty()) why = report.takenName + " exists already";
    return Fails("cannot store the readout of " + FestivalSourceName(plan) + " in " + options.out +
                 (why.empty() ? "" : ": " + why));
  }
  stored = report.readout;
  return true;
}

}  // namespace

int RunFestivalCommand(const Arguments& args, CommonOptions common) {
  FestivalOptions options;
  if (const int parsed = ParseOptions(args, common, options); parsed != kExitSuccess) {
    return parsed == kHelpShown ? kExitSuccess : parsed;
  }
  // back() needs a non-empty string, which ParseOptions has ensured. With the slash in place names
  // can simply be appended: "fest" becomes "fest/", and the sources go to "fest/quellen/".
  const std::string folder = options.out.back() == '/' ? options.out : options.out + "/";
  const std::string sources = folder + "quellen/";
  if (!MakeFolder(folder)) return kExitFailure;
  // The sources belong to the archives beside them: a second festival in
  // the same folder would replace those of the first.
  if (::mkdir(sources.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Failure(sources + " exists already: another festival lives in " + options.out);
    return Failure("cannot make the folder " + sources + ": " + std::strerror(errno));
  }
  // Held until the function returns, so the lock spans the storing of all the readouts.
  ReadoutFolderLock lock;
  if (std::string reason; !lock.Take(folder, reason))
    return Failure("cannot store readouts in " + folder + ": " + reason);

  const bool draw = ::isatty(STDERR_FILENO) == 1;
  std::vector<FestivalRegister> plans;
  // The switch outlives this command's sessions, so its old value is remembered here and restored
  // after the loop, also when a register fails.
  const bool kept = JournalKept();
  KeepJournal(true);
  int result = kExitSuccess;
  ShowProgress(draw, 0, options.registers);
  for (unsigned number = 1; number <= options.registers; ++number) {
    plans.push_back(PlanFestivalRegister(options.seed, number, options.dayStart, ConfiguredAccessCodes().defaultPin));
    std::string stored;
    if (!PlayRegister(plans.back(), options, sources, folder, stored)) {
      // The first failure ends the loop. Readouts stored before it stay in the folder, and their
      // paths have already been printed.
      result = kExitFailure;
      break;
    }
    ShowProgress(draw, number, options.registers);
    std::printf("%s\n", stored.c_str());
  }
  KeepJournal(kept);
  // Written only when all registers succeeded, so that each register named in the script has its
  // sources and its readout.
  if (result == kExitSuccess && !ReplaceFileDurably(sources + "wiederholen.sh", ReplayScript(plans))) {
    result = Failure("cannot write " + sources + "wiederholen.sh: " + std::strerror(errno));
  }
  // Paths still in the buffer can fail to be written here, and that failure takes the place of the
  // result so far.
  if (std::fflush(stdout) != 0) return Failure("cannot write the output");
  return result;
}

}  // namespace ferli::cli
