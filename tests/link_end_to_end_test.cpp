// SPDX-License-Identifier: GPL-3.0-or-later
// The PC side against a register on the other end of a pseudo-terminal:
// `ferli readout`, `ferli program` and `ferli send` against `ferli register`,
// both as the user runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "param_names.h"
#include "programming_accessors.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"
#include "scratch_folder.h"
#include "transfer_protocol.h"

namespace ferli::test {
namespace {

namespace fs = std::filesystem;

// A finished run: its results on stdout, its notices on stderr.
struct PcRun {
  std::optional<int> exit;
  std::vector<std::string> lines;
  std::string errors;
  bool Has(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool Notice(const std::string& text) const { return errors.find(text) != std::string::npos; }
};

PcRun Finish(Child& child) {
  PcRun run;
  while (const auto line = child.ReadLine()) run.lines.push_back(*line);
  run.exit = child.Wait();
  run.errors = child.Errors();
  return run;
}

class LinkEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    fs::create_directory(folder.Path("archiv"));
  }

  // A register with a tenant heading, an article and a journal of one
  // receipt, saved as the file the register on the line starts from.
  std::string RegisterFile() {
    Scenario scenario;
    SetDeviceText(HeadingLine(0), prog::kTextSize, "SOMMERFEST 2024");
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    FinishProgramming();
    uint8_t* journal = gImage.deviceMemory.data() + mem::kJournal;
    const uint8_t records[][5] = {{255, 0x95, 0x83, 0xE4, 0x65},  // 03.03.2024 14:05:09
                                  {0, 2, 3, 250, 0},
                                  {0, 0x1F, 100, 0x00, 0x05}};  // same receipt: no time of its own
    for (std::size_t i = 0; i < 3; ++i) std::copy(records[i], records[i] + 5, journal + 5 * i);
    WriteTripleU16(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount, 3);
    const std::string path = folder.Path("kasse.fer");
    EXPECT_EQ(WriteProgrammingFile(path), 0);
    return path;
  }

  // Starts `ferli register --pty` with the options; returns the line's path.
  std::string StartRegister(std::vector<std::string> options) {
    std::vector<std::string> args = {"--clock", "2026-12-18T12:00:00", "register", "--pty"};
    args.insert(args.end(), options.begin(), options.end());
    line.emplace(args, std::chrono::seconds(15));
    EXPECT_TRUE(line->Started());
    const auto path = line->ReadLine();
    EXPECT_TRUE(path.has_value());
    return path.value_or("");
  }

  PcRun Pc(std::vector<std::string> args) {
    Child pc(args, std::chrono::seconds(15));
    EXPECT_TRUE(pc.Started());
    return Finish(pc);
  }

  PcRun Readout(const std::string& device, const std::string& into) {
    return Pc({"readout", "--device", device, "--folder", into});
  }

  ScratchFolder folder;
  std::optional<Child> line;
};

TEST_F(LinkEndToEnd, AReadoutIsStoredNamedEvaluatedAndAcknowledged) {
  const std::string device = StartRegister({"--load", RegisterFile()});
  const PcRun pc = Readout(device, folder.Path("archiv"));
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  const std::string name = "SOMMERFEST_2024_20240303_140509_20240303_140509_12345";
  EXPECT_TRUE(pc.Has("stored " + folder.Path("archiv/") + name + ".GOBD")) << ::testing::PrintToString(pc.lines);
  // stdout holds the results only; the notices went to stderr, and no
  // progress bar where stderr is no terminal.
  EXPECT_EQ(pc.lines, (std::vector<std::string>{"stored " + folder.Path("archiv/") + name + ".GOBD",
                                                "stored " + folder.Path("archiv/") + name + ".csv"}));
  EXPECT_TRUE(pc.Notice("Datenabzug ist gestartet.")) << pc.errors;
  EXPECT_EQ(pc.errors.find('\r'), std::string::npos);
  const fs::path stored = folder.Folder() / "archiv" / (name + ".GOBD");
  ASSERT_TRUE(fs::exists(stored));
  EXPECT_EQ(fs::file_size(stored), 65536u);
  EXPECT_EQ(fs::status(stored).permissions() & (fs::perms::owner_write | fs::perms::group_write), fs::perms::none);
  EXPECT_NE(folder.Read("archiv/" + name + ".csv").find("BIER ;UMSATZ ;3 ;2,50 ;7,50"), std::string::npos);
  const PcRun reg = Finish(*line);
  EXPECT_TRUE(reg.Has("readout acknowledged"));
}

TEST_F(LinkEndToEnd, AReadoutFolderOfAnyLengthIsUsedWhole) {
  // Longer than the Windows program's 255 characters: never cut into the
  // folder above it.
  const std::string deep = folder.Path("archiv/" + std::string(150, 'a') + "/" + std::string(150, 'b'));
  fs::create_directories(deep);
  const std::string device = StartRegister({"--load", RegisterFile()});
  const PcRun pc = Readout(device, deep);
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  const std::string name = "SOMMERFEST_2024_20240303_140509_20240303_140509_12345";
  EXPECT_TRUE(fs::exists(deep + "/" + name + ".GOBD"));
  EXPECT_TRUE(fs::exists(deep + "/" + name + ".csv"));
  EXPECT_TRUE(Finish(*line).Has("readout acknowledged"));
}

TEST_F(LinkEndToEnd, AShortFormReadoutIsConvertedAndStored) {
  // A register of the older kind: first byte 1, its numbers big-endian, and
  // here no single records.
  Scenario scenario;
  SetDeviceText(HeadingLine(0), prog::kTextSize, "SOMMERFEST 2024");
  SaveArea(Area::ProgrammingData);
  gImage.deviceMemory[0] = kShortFormMarker;
  uint8_t* deviceNumber = gImage.deviceMemory.data() + mem::kSystemBlock + sys::kDeviceNumber;
  for (int copy = 0; copy < 3; ++copy) {
    deviceNumber[2 * copy] = 0x30;  // 12345, high byte first
    deviceNumber[2 * copy + 1] = 0x39;
  }
  ASSERT_EQ(WriteProgrammingFile(folder.Path("alt.fer")), 0);

  const std::string device = StartRegister({"--load", folder.Path("alt.fer")});
  const PcRun pc = Readout(device, folder.Path("archiv"));
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  const std::string stored = folder.Read("archiv/SOMMERFEST_2024_OHNE_EINZELDATEN_12345.fer");
  ASSERT_EQ(stored.size(), 65536u);
  EXPECT_EQ(stored[0], 2);
  EXPECT_TRUE(Finish(*line).Has("readout acknowledged"));
}

TEST_F(LinkEndToEnd, ASecondReadoutOfTheSameDataIsNotStoredOverTheFirst) {
  const std::string file = RegisterFile();
  const std::string device = StartRegister({"--load", file});
  PcRun first = Readout(device, folder.Path("archiv"));
  ASSERT_EQ(first.exit, 0);
  Finish(*line);
  const std::string again = StartRegister({"--load", file});
  const PcRun second = Readout(again, folder.Path("archiv"));
  EXPECT_EQ(second.exit, 1);
  EXPECT_TRUE(second.Notice("Die Datei wurde nicht gespeichert!"));
  EXPECT_TRUE(Finish(*line).Has("readout not acknowledged"));
}

struct Fault {
  std::vector<std::string> registerOptions;
  std::string message;  // a line of the notice the PC shows
};

std::string Joined(const std::vector<std::string>& options) {
  std::string joined;
  for (const std::string& option : options) joined += (joined.empty() ? "" : " ") + option;
  return joined;
}

void PrintTo(const Fault& f, std::ostream* os) { *os << "register " << Joined(f.registerOptions); }

class LinkFaults : public LinkEndToEnd, public ::testing::WithParamInterface<Fault> {};

TEST_P(LinkFaults, EndWithTheirNoticeAndNoAcknowledgement) {
  std::vector<std::string> options = GetParam().registerOptions;
  options.insert(options.end(), {"--load", RegisterFile()});
  const std::string device = StartRegister(options);
  const PcRun pc = Readout(device, folder.Path("archiv"));
  EXPECT_EQ(pc.exit, 1);
  EXPECT_TRUE(pc.Notice(GetParam().message)) << GetParam().message;
  EXPECT_FALSE(fs::exists(folder.Path("archiv/SOMMERFEST_2024_20240303_140509_20240303_140509_12345.GOBD")));
  EXPECT_FALSE(Finish(*line).Has("readout acknowledged"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Transfers, LinkFaults,
    ::testing::Values(
        // one flipped data byte: the check byte fails, the silence limit ends it
        Fault{{"--flip", "100"}, "Es findet kein Datenaustausch statt."},
        Fault{{"--stop-after", "1000"}, "Es findet kein Datenaustausch statt."},
        Fault{{"--no-answer"}, "Bitte \xC3\xBC" "berpr\xC3\xBC" "fen Sie die Verbindung zwischen Computer"},
        Fault{{"--answer", "0x15"}, "Bitte \xC3\xBC" "berpr\xC3\xBC" "fen Softwareversion des Druckers."}),
    [](const auto& row) { return WordsName(Joined(row.param.registerOptions)); });
// clang-format on

TEST_F(LinkEndToEnd, ALineThatCannotBeOpenedIsNamedWithItsReason) {
  const PcRun pc = Readout(folder.Path("ttyS9"), folder.Path("archiv"));
  EXPECT_EQ(pc.exit, 1);
  // The failure comes first, the register's notice in the words of this
  // system after it, the system's reason last.
  const std::string reason = folder.Path("ttyS9") + ": No such file or directory";
  EXPECT_EQ(pc.errors.rfind("ferli: cannot open " + reason + "\n", 0), 0u) << pc.errors;
  EXPECT_TRUE(pc.Notice("Die Initialisierung der Schnittstelle war nicht erfolg-"));
  EXPECT_TRUE(pc.Notice("/dev/serial/by-id"));
  EXPECT_TRUE(pc.Notice("\"dialout\""));
  for (const char* windows : {"Ger\xC3\xA4temanager", "COM4"}) EXPECT_FALSE(pc.Notice(windows)) << windows;
  EXPECT_TRUE(pc.errors.ends_with(reason + "\n")) << pc.errors;
  EXPECT_TRUE(pc.lines.empty()) << ::testing::PrintToString(pc.lines);
}

TEST_F(LinkEndToEnd, AReadoutFolderThatCannotBeWrittenIsReported) {
  const std::string device = StartRegister({"--load", RegisterFile()});
  const PcRun pc = Readout(device, folder.Path("kasse.fer"));  // a file, not a folder
  EXPECT_EQ(pc.exit, 1);
  EXPECT_TRUE(
      pc.Notice("Die Datei ferli_tmp.GOBD kann nicht ge\xC3\xB6"
                "ffnet werden."));
  EXPECT_TRUE(pc.Notice("Ordner: " + folder.Path("kasse.fer") + "/ (Not a directory)"));
}

TEST_F(LinkEndToEnd, ProgrammingARegisterGivesItTheFilesProgrammingDataAndTheClock) {
  const std::string file = RegisterFile();
  ASSERT_EQ(Pc({"macro", "-o", folder.Path("kasse.tst"), file}).exit, 0);
  // From a macro the PC's register is programmed by playing it, which
  // clears its clock on the way: the register still gets the PC's clock.
  for (const std::string& from : {file, folder.Path("kasse.tst")}) {
    SCOPED_TRACE(from);
    const std::string device = StartRegister({"--save", folder.Path("programmed.fer")});
    const PcRun pc = Pc({"--clock", "2024-03-03T14:05:09", "program", "--device", device, from});
    EXPECT_EQ(pc.exit, 0) << pc.errors;
    EXPECT_TRUE(pc.Notice("Programmierung gestartet."));
    // stdout holds the one line that says what was done.
    ASSERT_EQ(pc.lines.size(), 1u) << ::testing::PrintToString(pc.lines);
    EXPECT_TRUE(pc.lines[0].starts_with("programmed the register on " + device + " with " + from + ": "));
    EXPECT_TRUE(pc.lines[0].ends_with(" bytes typed, clock set"));
    const PcRun reg = Finish(*line);
    EXPECT_TRUE(reg.Has("clock set 03.03.2024 14:05:")) << ::testing::PrintToString(reg.lines);
    const std::string original = folder.Read("kasse.fer");
    const std::string programmed = folder.Read("programmed.fer");
    ASSERT_EQ(programmed.size(), original.size());
    // The programming area: settings, key map, articles, texts.
    EXPECT_EQ(programmed.substr(1, mem::kProgrammingAreaSize - 1), original.substr(1, mem::kProgrammingAreaSize - 1));
  }
}

TEST_F(LinkEndToEnd, AFileDeepInFoldersProgramsTheRegisterAndAMacroThatCannotBeWrittenIsAnError) {
  const std::string deep =
      folder.Path(std::string(110, 'a') + "/" + std::string(110, 'b') + "/" + std::string(90, 'c'));
  fs::create_directories(deep);
  const std::string file = deep + "/kasse.fer";
  fs::copy_file(RegisterFile(), file);
  ASSERT_GT(file.size(), 330u);
  std::string device = StartRegister({"--save", folder.Path("programmed.fer")});
  const PcRun pc = Pc({"--clock", "2024-03-03T14:05:09", "program", "--device", device, file});
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  EXPECT_TRUE(Finish(*line).Has("clock set 03.03.2024 14:05:"));
  EXPECT_TRUE(fs::exists(deep + "/kasse.tst"));

  // Without a point the macro's name is one longer than a name can be.
  const std::string longest = folder.Path(std::string(252, 'k'));
  fs::copy_file(file, longest);
  device = StartRegister({});
  const PcRun refused = Pc({"program", "--device", device, longest});
  EXPECT_EQ(refused.exit, 1);
}

TEST_F(LinkEndToEnd, AMacroByteEchoedWronglyIsSentAgainUntilItComesBack) {
  // 18 keys count when played: line ends and "$" do not.
  const std::string macro = folder.Write("kopf.tst", "l101e58293eHALLOe\r\nl$");
  const std::string device = StartRegister({"--bad-echo", "3", "--save", folder.Path("after.fer")});
  const PcRun pc = Pc({"send", "--device", device, macro});
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  // Each byte counts once however often it was sent: 19 with the "$".
  EXPECT_EQ(pc.lines, std::vector<std::string>{"sent " + macro + " to the register on " + device +
                                               ": 19 bytes typed, clock set"});
  const PcRun reg = Finish(*line);
  EXPECT_TRUE(reg.Has("keys played: 18")) << ::testing::PrintToString(reg.lines);
  ASSERT_EQ(folder.Read("after.fer").size(), kProgrammingFileSize);
  EXPECT_EQ(folder.Read("after.fer").substr(prog::kHeadingLines, 6), std::string("HALLO\0", 6));
}

// A register file whose rate needs all four decimals: 1.0500 EUR to CHF.
std::string WithRate(ScratchFolder& folder, const std::string& from) {
  Scenario scenario;
  EXPECT_EQ(ReadProgrammingFile(from), 0u);
  SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
  SetExchangeRate(10500);
  SaveArea(Area::ExchangeRate);
  FinishProgramming();
  const std::string path = folder.Path("kurs.fer");
  EXPECT_EQ(WriteProgrammingFile(path), 0);
  return path;
}

TEST_F(LinkEndToEnd, AVerifiedProgrammingIsReadBackComparedAndAcknowledged) {
  const std::string file = WithRate(folder, RegisterFile());
  const std::string device = StartRegister({"--transfers", "2"});
  const PcRun pc = Pc({"--clock", "2024-03-03T14:05:09", "program", "--device", device, "--verify", file});
  EXPECT_EQ(pc.exit, 0) << pc.errors;
  ASSERT_EQ(pc.lines.size(), 1u) << ::testing::PrintToString(pc.lines);
  EXPECT_TRUE(pc.lines[0].starts_with("programmed the register on " + device + " with " + file + ": "));
  EXPECT_TRUE(pc.lines[0].ends_with(" bytes typed, clock set, verified")) << pc.lines[0];
  EXPECT_TRUE(pc.Notice("Prüfung beendet: Die Kasse hält die")) << pc.errors;
  const PcRun reg = Finish(*line);
  // A freshly programmed register holds no sales: its readout is acknowledged.
  ASSERT_EQ(reg.lines.size(), 6u) << ::testing::PrintToString(reg.lines);
  EXPECT_TRUE(reg.lines[1].starts_with("keys played: "));
  EXPECT_TRUE(reg.lines[2].starts_with("clock set 03.03.2024 14:05:"));
  EXPECT_EQ(std::vector<std::string>(reg.lines.begin() + 3, reg.lines.end()),
            (std::vector<std::string>{"handshake answered", "readout sent (65536 bytes)", "readout acknowledged"}));
}

TEST_F(LinkEndToEnd, AByteTheRegisterTookTwiceIsFoundOnlyByVerifying) {
  const std::string file = WithRate(folder, RegisterFile());
  ASSERT_EQ(Pc({"macro", "-o", folder.Path("kurs.tst"), file}).exit, 0);
  std::string typed = folder.Read("kurs.tst");
  std::erase_if(typed, [](char c) { return c == '\r' || c == '\n'; });  // the line ends are not sent
  const std::size_t rate = typed.find("e1.0500e");
  ASSERT_NE(rate, std::string::npos) << typed;
  // The echo of the "0" after the point comes back damaged: the PC sends it
  // again, and the register types 1.00500.
  const std::string zero = std::to_string(rate + 3);

  std::string device = StartRegister({"--damage-echo", zero, "--save", folder.Path("unverified.fer")});
  const PcRun unverified = Pc({"program", "--device", device, file});
  EXPECT_EQ(unverified.exit, 0) << "the echoes alone cannot tell";
  Finish(*line);
  Scenario scenario;
  ASSERT_EQ(ReadProgrammingFile(folder.Path("unverified.fer")), 0u);
  EXPECT_EQ(GetExchangeRate(), 10050u);

  device = StartRegister({"--damage-echo", zero, "--transfers", "2"});
  const PcRun verified = Pc({"program", "--device", device, "--verify", file});
  EXPECT_EQ(verified.exit, 1);
  EXPECT_TRUE(verified.lines.empty()) << ::testing::PrintToString(verified.lines);
  EXPECT_TRUE(verified.Notice("Die Prüfung der Programmierung ergab eine Abweichung:")) << verified.errors;
  EXPECT_TRUE(verified.Notice("\nKurs: gesendet 1,0500, Kasse 1,0050\n")) << verified.errors;
  EXPECT_TRUE(verified.Notice("holds 1 fields of " + file + " otherwise than they were sent")) << verified.errors;
  EXPECT_TRUE(Finish(*line).Has("readout acknowledged"));
}

TEST_F(LinkEndToEnd, AVerificationWhoseReadoutDoesNotComeIsNoSuccess) {
  // The register ends after the clock setting and never answers the "#"
  // that opens the readout.
  const std::string device = StartRegister({});
  const PcRun pc = Pc({"program", "--device", device, "--verify", RegisterFile()});
  EXPECT_EQ(pc.exit, 1);
  EXPECT_TRUE(pc.Notice("Die Programmierung wurde nicht geprüft.")) << pc.errors;
  EXPECT_TRUE(pc.Notice("the programming was not verified")) << pc.errors;
}

}  // namespace
}  // namespace ferli::test
