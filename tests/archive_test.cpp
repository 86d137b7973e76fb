// SPDX-License-Identifier: GPL-3.0-or-later
// The archive folder as readouts over the line leave it: its manifest checks
// with sha256sum, `ferli verify` proves it, names each kind of tampering,
// and a manifest that cannot be written keeps the register's data; the
// second copy and its comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "little_endian.h"
#include "manifest.h"
#include "param_names.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"
#include "scratch_folder.h"

namespace ferli::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDay1 = 0x65E48395;  // 03.03.2024 14:05:09
constexpr uint32_t kDay = 86400;

// What one run of the program left behind. Names wants both texts in the same line, so a finding
// about another file does not satisfy it.
struct Outcome {
  std::optional<int> exit;
  std::vector<std::string> lines;
  std::string errors;
  bool Names(const std::string& file, const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(file) != std::string::npos && line.find(text) != std::string::npos;
    });
  }
};

// Reads the output to its end before waiting, because a program blocked on output that nobody
// reads could not exit.
Outcome Finish(Child& child) {
  Outcome run;
  while (const auto line = child.ReadLine()) run.lines.push_back(*line);
  run.exit = child.Wait();
  run.errors = child.Errors();
  return run;
}

// Runs the program to its end with a limit of 30 seconds. The start is tested with EXPECT, as
// ASSERT cannot be used in a function that returns a value.
Outcome Ferli(const std::vector<std::string>& args) {
  Child child(args, std::chrono::seconds(30));
  EXPECT_TRUE(child.Started());
  return Finish(child);
}

// One tenant's readout of a day: sales between two time records.
struct Day {
  std::string name;  // the stored files' name without extension
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t report = 0;
};

// Builds the name that a readout is expected to be stored under, so the tests can look for files
// without listing the folder. DateFromSeconds fills date from the seconds up to the years since
// 1970, hence the reversed order. kDay1 and kDay1 + 3600 give
// SOMMERFEST_20240303_140509_20240303_150509_12345.
std::string NameOf(uint32_t first, uint32_t last) {
  const auto text = [](uint32_t seconds) {
    uint8_t date[6] = {};
    DateFromSeconds(seconds, date);
    char out[32];
    std::snprintf(out, sizeof out, "%04u%02u%02u_%02u%02u%02u", date[5] + 1970u, unsigned{date[4]}, unsigned{date[3]},
                  unsigned{date[2]}, unsigned{date[1]}, unsigned{date[0]});
    return std::string(out);
  };
  return "SOMMERFEST_" + text(first) + "_" + text(last) + "_12345";
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // scratch folder.
    ASSERT_TRUE(folder.Made());
    fs::create_directory(folder.Path("archiv"));
  }

  // A register holding one day's journal and report number, as the file
  // the register on the line starts from.
  std::string RegisterFile(const Day& day) {
    Scenario scenario;
    // This heading is the first part of the names that NameOf builds; the two must change
    // together.
    SetDeviceText(HeadingLine(0), prog::kTextSize, "SOMMERFEST");
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    FinishProgramming();
    // The journal gets four records of five bytes: a time record (255 and the seconds) at 0, a
    // sale at 5, the second time record at 10 and a sale at 15. The count stored below must stay 4
    // to match.
    uint8_t* journal = gImage.deviceMemory.data() + mem::kJournal;
    const uint8_t sale[5] = {0, 2, 3, 250, 0};
    journal[0] = 255;
    StoreU32(journal + 1, day.first);
    std::copy(sale, sale + 5, journal + 5);
    journal[10] = 255;
    StoreU32(journal + 11, day.last);
    std::copy(sale, sale + 5, journal + 15);
    uint8_t* system = gImage.deviceMemory.data() + mem::kSystemBlock;
    WriteTripleU16(system + sys::kJournalCount, 4);
    // ThreeDays gives its days the numbers 7, 8 and 9 without a gap, so that a removed readout
    // shows up as a jump.
    WriteTripleU32(system + sys::kReportNumber, day.report);
    const std::string path = folder.Path(day.name + ".fer");
    EXPECT_EQ(WriteProgrammingFile(path), 0);
    return path;
  }

  // The day read out over the line into into; the PC's run.
  Outcome ReadOut(const Day& day, const std::string& into, std::vector<std::string> pcOptions = {}) {
    // The register runs as a process of its own and has to be started first: the first line it
    // prints is the device that the PC's run is given.
    Child line({"--clock", "2026-12-18T12:00:00", "register", "--pty", "--load", RegisterFile(day)},
               std::chrono::seconds(30));
    EXPECT_TRUE(line.Started());
    const std::string device = line.ReadLine().value_or("");
    // The PC's options, such as --settings, go in front of the word readout.
    std::vector<std::string> args = pcOptions;
    args.insert(args.end(), {"readout", "--device", device, "--folder", into});
    Outcome pc = Ferli(args);
    // Collected only after the PC's run has ended. Each call replaces the lines, so Acknowledged
    // speaks of the latest readout only; the device line was already taken above and is not among
    // them.
    registerLines = Finish(line).lines;
    return pc;
  }

  bool Acknowledged() const {
    return std::find(registerLines.begin(), registerLines.end(), "readout acknowledged") != registerLines.end();
  }

  // Three days of one register, one after the other, read out into archiv.
  void ThreeDays() {
    // Leaves days[0] to days[2] in the order in which the readouts went into the manifest. The
    // tampering cases pick manifest lines by position and depend on that order.
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t first = kDay1 + i * kDay;
      days.push_back({NameOf(first, first + 3600), first, first + 3600, 7 + i});
      const Outcome pc = ReadOut(days.back(), folder.Path("archiv"));
      ASSERT_EQ(pc.exit, 0) << pc.errors;
      ASSERT_TRUE(Acknowledged());
    }
  }

  ScratchFolder folder;
  std::vector<Day> days;
  std::vector<std::string> registerLines;
};

// Lets the system's own sha256sum judge the manifest, independently of the program under test. It
// changes into the folder because the manifest's file names are looked up from the current one,
// and --strict makes a malformed line a failure too. 0 means that everything matched.
int Sha256sumCheck(const std::string& dir) {
  return std::system(("cd '" + dir + "' && sha256sum --check --strict --quiet SHA256SUMS >/dev/null 2>&1").c_str());
}

// A line break at the end starts no further line, so the number of lines is exact, and Joined
// restores a text that ended in a line break.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Adds the owner's write permission and leaves the other bits alone. Called before a test
// overwrites a stored readout.
void Writable(const fs::path& path) { fs::permissions(path, fs::perms::owner_write, fs::perm_options::add); }

// One way to damage a copy of the archive, and what verify must say about it. Each finding has to
// appear; further lines in the output are not counted as a failure.
struct Tampering {
  const char* what;
  std::function<void(const fs::path& dir, const std::vector<Day>& days)> act;
  std::vector<std::pair<std::string, std::string>> findings;  // file, text part
};

TEST_F(ArchiveTest, AFolderOfReadoutsProvesItselfAndEachTamperingIsNamed) {
  ThreeDays();
  const fs::path archive = folder.Folder() / "archiv";
  EXPECT_EQ(Sha256sumCheck(archive), 0);
  const Outcome clean = Ferli({"verify", archive.string()});
  EXPECT_EQ(clean.exit, 0) << Joined(clean.lines);
  EXPECT_TRUE(clean.lines.empty());
  ASSERT_EQ(LinesOf(folder.Read("archiv/SHA256SUMS")).size(), 12u);

  const std::string d1 = days[0].name, d2 = days[1].name, d3 = days[2].name;
  // clang-format off
  const std::vector<Tampering> cases = {
      {"a byte of a readout changed, its check byte fixed",
       [&](const fs::path& dir, const std::vector<Day>&) {
         const fs::path file = dir / (d1 + ".GOBD");
         Writable(file);
         // The scratch folder's Read and Write are given names relative to that folder, while dir
         // is a full path.
         std::string bytes = folder.Read(fs::relative(file, folder.Folder()).string());
         bytes[20000] = static_cast<char>(bytes[20000] + 1);
         // The last byte of the 65536 goes up by the same 1 as the data byte, so the check byte
         // still fits and the SHA-256 has to reveal the change.
         bytes[65535] = static_cast<char>(bytes[65535] + 1);
         folder.Write(fs::relative(file, folder.Folder()).string(), bytes);
       },
       {{d1 + ".GOBD", "SHA-256 stimmt nicht"}}},
      {"a readout and its lines removed",
       [&](const fs::path& dir, const std::vector<Day>&) {
         fs::remove(dir / (d2 + ".GOBD"));
         std::vector<std::string> lines = LinesOf(folder.Read(fs::relative(dir / "SHA256SUMS", folder.Folder())));
         // Takes out the two lines of day 2's .GOBD file and leaves those of its .csv file. That
         // entry now follows the wrong line, so the chain breaks there, and the report numbers go
         // from 7 straight to 9.
         lines.erase(lines.begin() + 4, lines.begin() + 6);
         folder.Write(fs::relative(dir / "SHA256SUMS", folder.Folder()), Joined(lines));
       },
       {{d2 + ".csv", "die Kette bricht"}, {d3 + ".GOBD", "Berichtsnummer springt von 7"}}},
      {"a line changed",
       [&](const fs::path& dir, const std::vector<Day>&) {
         std::vector<std::string> lines = LinesOf(folder.Read(fs::relative(dir / "SHA256SUMS", folder.Folder())));
         // Another valid hex digit keeps the line well formed. It still no longer matches the
         // file's hash or the chain, hence two findings for the same file.
         lines[2][0] = lines[2][0] == '0' ? '1' : '0';
         folder.Write(fs::relative(dir / "SHA256SUMS", folder.Folder()), Joined(lines));
       },
       {{d1 + ".csv", "die Kette bricht"}, {d1 + ".csv", "SHA-256 stimmt nicht"}}},
      {"two lines swapped",
       [&](const fs::path& dir, const std::vector<Day>&) {
         std::vector<std::string> lines = LinesOf(folder.Read(fs::relative(dir / "SHA256SUMS", folder.Folder())));
         // Swaps only the first line of each pair, the entries of day 2's and day 3's .GOBD files,
         // so the chain breaks at both places.
         std::swap(lines[4], lines[8]);
         folder.Write(fs::relative(dir / "SHA256SUMS", folder.Folder()), Joined(lines));
       },
       {{d3 + ".GOBD", "die Kette bricht"}, {d2 + ".GOBD", "die Kette bricht"}}},
      {"an extra file",
       [&](const fs::path& dir, const std::vector<Day>&) {
         folder.Write(fs::relative(dir / "NACHTRAG.GOBD", folder.Folder()), std::string(65536, '\0'));
       },
       {{"NACHTRAG.GOBD", "hat keinen Eintrag"}}},
      {"a missing file",
       [&](const fs::path& dir, const std::vector<Day>&) { fs::remove(dir / (d3 + ".csv")); },
       {{d3 + ".csv", "fehlt (Eintrag in Zeile 11)"}}},
  };
  // clang-format on
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Each case damages a fresh copy, so the cases cannot influence each other and archiv stays as
    // it was read out.
    const fs::path dir = folder.Folder() / ("fall" + std::to_string(i));
    fs::copy(archive, dir);
    cases[i].act(dir, days);
    const Outcome run = Ferli({"verify", dir.string()});
    EXPECT_EQ(run.exit, 1);
    for (const auto& [file, text] : cases[i].findings) {
      // The finding must carry the path inside this case's folder, not just the bare file name.
      EXPECT_TRUE(run.Names((dir / file).string(), text)) << file << ": " << text << "\n" << Joined(run.lines);
    }
  }
}

TEST_F(ArchiveTest, AnOverlapOfTwoReadoutsOfOneDeviceIsNamed) {
  ThreeDays();
  // A readout of the first day's afternoon again, stored under its own name.
  const Day again{NameOf(kDay1 + 1800, kDay1 + 7200), kDay1 + 1800, kDay1 + 7200, 7};
  // Day 1 runs from 14:05:09 to 15:05:09 and this readout from 14:35:09 to 16:05:09, so they share
  // half an hour.
  ASSERT_EQ(ReadOut(again, folder.Path("archiv")).exit, 0);
  const Outcome run = Ferli({"verify", folder.Path("archiv")});
  EXPECT_EQ(run.exit, 1);
  // The search text leaves out the umlaut at the start of the word, so the match does not depend
  // on how it is encoded.
  EXPECT_TRUE(run.Names(again.name + ".GOBD", "berschneidet sich mit " + days[0].name + ".GOBD")) << Joined(run.lines);
  // The overlap is the only finding: report number 7 coming after 9 is not reported as well.
  EXPECT_EQ(run.lines.size(), 1u) << Joined(run.lines);
}

TEST_F(ArchiveTest, AManifestThatCannotBeWrittenKeepsTheRegistersData) {
  // A folder that already has the manifest's name makes writing the manifest fail, whatever
  // permissions the tests run with.
  fs::create_directory(folder.Path("archiv/SHA256SUMS"));
  const Day day{NameOf(kDay1, kDay1 + 3600), kDay1, kDay1 + 3600, 7};
  const Outcome pc = ReadOut(day, folder.Path("archiv"));
  EXPECT_EQ(pc.exit, 1);
  // Without the acknowledgement the register has no sign that its data arrived, so the readout can
  // be repeated. What was received stays under the temporary name checked below.
  EXPECT_FALSE(Acknowledged());
  EXPECT_NE(pc.errors.find("Die Datei wurde nicht gespeichert!"), std::string::npos) << pc.errors;
  EXPECT_NE(pc.errors.find("Grund: SHA256SUMS kann nicht "), std::string::npos) << pc.errors;
  EXPECT_NE(pc.errors.find("Die empfangenen Daten liegen in: " + folder.Path("archiv/ferli_tmp.GOBD")),
            std::string::npos)
      << pc.errors;
  // The names stay free for the repeated readout.
  EXPECT_FALSE(fs::exists(folder.Path("archiv/" + day.name + ".GOBD")));
  EXPECT_FALSE(fs::exists(folder.Path("archiv/" + day.name + ".csv")));
}

TEST_F(ArchiveTest, EveryReadoutGoesToTheSecondCopyAndItsComparisonNamesWhatDiffers) {
  fs::create_directory(folder.Path("kopie"));
  // The settings file names the folder for the second copy; ReadOut passes it to the PC's run
  // only.
  const std::string settings = folder.Write("ferli.ini", "GOBD_SICHERUNG=" + folder.Path("kopie") + "\r\n");
  const Day day1{NameOf(kDay1, kDay1 + 3600), kDay1, kDay1 + 3600, 7};
  const Day day2{NameOf(kDay1 + kDay, kDay1 + kDay + 3600), kDay1 + kDay, kDay1 + kDay + 3600, 8};
  for (const Day& day : {day1, day2}) {
    const Outcome pc = ReadOut(day, folder.Path("archiv"), {"--settings", settings});
    ASSERT_EQ(pc.exit, 0) << pc.errors;
  }
  EXPECT_EQ(folder.Read("kopie/" + day2.name + ".GOBD"), folder.Read("archiv/" + day2.name + ".GOBD"));
  EXPECT_EQ(folder.Read("kopie/SHA256SUMS"), folder.Read("archiv/SHA256SUMS"));
  EXPECT_EQ(Ferli({"verify", "--copy", folder.Path("kopie"), folder.Path("archiv")}).exit, 0);
  // The copy includes the manifest, so it also proves itself without the original.
  EXPECT_EQ(Ferli({"verify", folder.Path("kopie")}).exit, 0);

  // Three separate differences follow: a file missing from the copy, one with other contents and
  // one that only the copy has. Each must give exactly one line, so the count of 3 also shows that
  // matching files are not mentioned.
  fs::remove(folder.Path("kopie/" + day1.name + ".csv"));
  Writable(folder.Path("kopie/" + day2.name + ".GOBD"));
  folder.Write("kopie/" + day2.name + ".GOBD", "leer");
  folder.Write("kopie/fremd.txt", "x");
  const Outcome compared = Ferli({"verify", "--copy", folder.Path("kopie"), folder.Path("archiv")});
  EXPECT_EQ(compared.exit, 1);
  EXPECT_TRUE(compared.Names("kopie/" + day1.name + ".csv", "fehlt in der Kopie")) << Joined(compared.lines);
  EXPECT_TRUE(compared.Names("kopie/" + day2.name + ".GOBD", "weicht vom Original ab")) << Joined(compared.lines);
  EXPECT_TRUE(compared.Names("kopie/fremd.txt", "nur in der Kopie")) << Joined(compared.lines);
  EXPECT_EQ(compared.lines.size(), 3u) << Joined(compared.lines);

  // A copy folder that is gone: the readout is stored and acknowledged, and
  // the PC says that the copy failed.
  const std::string gone = folder.Write("weg.ini", "GOBD_SICHERUNG=" + folder.Path("weg") + "\r\n");
  const Day day3{NameOf(kDay1 + 2 * kDay, kDay1 + 2 * kDay + 3600), kDay1 + 2 * kDay, kDay1 + 2 * kDay + 3600, 9};
  const Outcome failed = ReadOut(day3, folder.Path("archiv"), {"--settings", gone});
  // The exit code reports the failed copy although the readout itself succeeded. The archive was
  // complete before that, so the register is acknowledged and the last verify still finds the
  // chain whole.
  EXPECT_EQ(failed.exit, 1);
  EXPECT_TRUE(Acknowledged());
  EXPECT_NE(failed.errors.find("Die Sicherungskopie des Datenabzugs ist fehlgeschlagen."), std::string::npos)
      << failed.errors;
  EXPECT_NE(failed.errors.find("Ordner: " + folder.Path("weg") + "/"), std::string::npos) << failed.errors;
  EXPECT_EQ(Ferli({"verify", folder.Path("archiv")}).exit, 0);
}

}  // namespace
}  // namespace ferli::test
