// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what each line does when read, what a write puts into
// the file, lines of any length and content, and the readout folder.
#include "settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "printer.h"
#include "programming_accessors.h"
#include "register_image.h"
#include "scratch_folder.h"

namespace ferli {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and a path in it for the settings file. The file itself does
// not exist until a test writes it.
class DesktopSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running, so no test goes on with a path
    // that has no folder behind it.
    ASSERT_TRUE(scratch_.Made());
    dir_ = scratch_.Folder();
    path_ = (dir_ / "ferlidanti.ini").string();
  }

  // Binary mode keeps line ends, NULs and odd bytes exactly as given. The stream is a temporary,
  // so the file is closed before anyone reads it.
  void WriteFile(const std::string& text) const { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reads a settings file of this text.
  ProgramSettings Read(const std::string& text) {
    // Starts from fresh settings and an empty list of notices, so what a test sees comes from this
    // one file.
    WriteFile(text);
    ProgramSettings settings;
    notices_.clear();
    EXPECT_TRUE(ReadSettings(path_, settings, notices_));
    return settings;
  }

  test::ScratchFolder scratch_;
  fs::path dir_;
  std::string path_;
  std::vector<std::string> notices_;
};

// Takes the text up to the first NUL, so the field must contain one.
std::string Text(const std::array<char, kLandlordTextSize>& field) { return std::string(field.data()); }

void SetText(std::array<char, kLandlordTextSize>& field, const char* text) {
  // Clearing the whole field and copying at most one byte less than its size leaves a NUL at the
  // end, also for a text that is too long.
  field.fill(0);
  std::strncpy(field.data(), text, field.size() - 1);
}

TEST_F(DesktopSettingsTest, WithoutAFileEverythingIsOff) {
  ProgramSettings settings;
  // Sets two values that are not defaults, to show that a read that fails resets the settings and
  // does not leave the old ones.
  settings.centreHeadings = true;
  settings.readoutFolder = "/alt/";
  std::vector<std::string> notices;
  // Nobody writes into this pipe. Opening it for reading in the usual way would wait without end,
  // so a reader that does so hangs here.
  ASSERT_EQ(::mkfifo((dir_ / "rohr.ini").c_str(), 0600), 0);
  // A missing file is the first start; a folder, a pipe or a device is not
  // waited for, and told.
  const std::string noFile = "Sie ist keine gew\xF6hnliche Datei, sondern ein Ordner, ein Ger\xE4t oder eine Pipe.";
  const struct {
    std::string path;
    std::vector<std::string> notices;
  } cases[] = {
      {(dir_ / "fehlt.ini").string(), {}},
      {dir_.string(), {"Die Einstellungsdatei " + dir_.string() + " kann nicht gelesen werden.", noFile}},
      {(dir_ / "rohr.ini").string(),
       {"Die Einstellungsdatei " + (dir_ / "rohr.ini").string() + " kann nicht gelesen werden.", noFile}},
      {"/dev/zero", {"Die Einstellungsdatei /dev/zero kann nicht gelesen werden.", noFile}},
  };
  for (const auto& c : cases) {
    notices.clear();
    EXPECT_FALSE(ReadSettings(c.path, settings, notices));
    // Compares all settings with the defaults; the two lines below spell out defaults that matter
    // most, the empty folder and the fourth serial port.
    EXPECT_EQ(settings, ProgramSettings{});
    EXPECT_EQ(settings.readoutFolder, "");  // the current directory
    EXPECT_EQ(settings.serialDevices[3], "/dev/ttyS3");
    EXPECT_EQ(notices, c.notices) << c.path;
  }
}

TEST_F(DesktopSettingsTest, FlagsAreOnWhereTheLineHoldsJA) {
  struct Case {
    const char* file;
    bool centre, hideFer, hideTst, noCsv, printToFile, restore;
  };
  // "JA" counts in capitals only, and a flag once on stays on: JA followed by NEIN for the same
  // key still gives true. A line without "=" switches nothing on, and the last line needs no line
  // end.
  const Case cases[] = {
      {"ZENTRIEREN=JA\r\n", true, false, false, false, false, false},
      {"ZENTRIEREN=ja\n", false, false, false, false, false, false},
      {"ZENTRIEREN=JA   \n", true, false, false, false, false, false},
      {"ZENTRIEREN=NEIN\nZENTRIEREN=JA\nZENTRIEREN=NEIN\n", true, false, false, false, false, false},
      {"# JA: ZENTRIEREN=\n", true, false, false, false, false, false},  // "JA" anywhere in the line
      {"LOESCHE_FER=JA\nLOESCHE_TST=JA\r\nLOESCHE_CSV=JA\nDRUCKEN_IN_DATEI=JA\nRESTAURIEREN=JA", false, true, true,
       true, true, true},
      {"ZENTRIEREN\nFOO=JA\nLOESCHE_FER JA\n=JA\n", false, false, false, false, false, false},
      // A line belongs to the first key it holds: this one is ZENTRIEREN's.
      {"LOESCHE_FER=NEIN ZENTRIEREN=JA\n", true, false, false, false, false, false},
  };
  // Each file is checked for all six flags, so a line that also switches a neighbour's flag is
  // noticed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramSettings s = Read(c.file);
    EXPECT_EQ(s.centreHeadings, c.centre);
    EXPECT_EQ(s.hideProgrammingFiles, c.hideFer);
    EXPECT_EQ(s.hideMacroFiles, c.hideTst);
    EXPECT_EQ(s.noCsvBesideSaved, c.noCsv);
    EXPECT_EQ(s.printToFile, c.printToFile);
    EXPECT_EQ(s.restoreJournal, c.restore);
  }
}

TEST_F(DesktopSettingsTest, LandlordTextsAreCutToTheirFieldsAndFoldersAreKeptWhole) {
  const std::string forty(40, 'x');
  const std::string huge(10000, 'y');
  struct Case {
    // A std::string and not a C string, because some of these files contain a NUL in the middle.
    std::string file;
    std::string text1, text2, folder;
  };
  // Landlord texts stop at 27 characters, so forty x become 27. A value also ends at a carriage
  // return or a NUL. The folder is never shortened, and an empty or absent one is read as "./".
  const Case cases[] = {
      {"VERM_TEXT_1=" + forty + "\r\n", std::string(27, 'x'), "", "./"},
      {"VERM_TEXT_1=Hallo, Welt\r\nVERM_TEXT_2=zwei=drei\n", "Hallo, Welt", "zwei=drei", "./"},
      {"VERM_TEXT_1=a\rb\nVERM_TEXT_2=\n", "a", "", "./"},
      {"VERM_TEXT_1=ab" + std::string(1, '\0') + "cd\n", "ab", "", "./"},
      {std::string(1, '\0') + "VERM_TEXT_1=zz\n", "", "", "./"},  // the line ends at its NUL
      {"x=VERM_TEXT_2=q\n", "", "VERM_TEXT_2=q", "./"},           // behind the first "="
      // Lines of any length are read whole: no key is split, no folder cut.
      {huge + "\nVERM_TEXT_2=nach\n", "", "nach", "./"},
      {std::string(250, 'z') + "VERM_TEXT_1=weit hinten\n", "weit hinten", "", "./"},
      {"GOBD_PFAD=/" + huge + "\n", "", "", "/" + huge + "/"},
      {"GOBD_PFAD=/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "\n", "", "",
       "/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "/"},
      {"GOBD_PFAD=/daten/gobd\n", "", "", "/daten/gobd/"},
      {"GOBD_PFAD=\n", "", "", "./"},
  };
  for (const Case& c : cases) {
    // Only the start of the file is traced, as some cases are 10000 characters long.
    SCOPED_TRACE(c.file.substr(0, 60));
    const ProgramSettings s = Read(c.file);
    EXPECT_EQ(Text(s.landlordTexts[0]), c.text1);
    EXPECT_EQ(Text(s.landlordTexts[1]), c.text2);
    // The last byte must be NUL even when the text was cut to fit.
    EXPECT_EQ(s.landlordTexts[0].back(), 0);
    EXPECT_EQ(s.readoutFolder, c.folder);
    // Cutting a text to its length is done without a notice; notices tell of characters left out.
    EXPECT_TRUE(notices_.empty());
  }
}

TEST(ReadoutFolderTest, CompletionEndsAFolderInASlashAndNeverCutsIt) {
  struct Case {
    std::string folder, completed;
  };
  // Two names of 200 characters make a path of over 400, which a short fixed buffer would cut.
  const std::string deep = "/" + std::string(200, 'a') + "/" + std::string(200, 'b');
  // An empty folder becomes the current directory, and a slash that is already there is not
  // doubled.
  const Case cases[] = {
      {"", "./"},
      {"/daten", "/daten/"},
      {"/daten/", "/daten/"},
      {std::string(254, 'a'), std::string(254, 'a') + "/"},
      {deep, deep + "/"},
      {deep + "/", deep + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.size());
    std::string folder = c.folder;
    // Changes its argument in place, hence the copy of the case's value.
    CompleteReadoutFolder(folder);
    EXPECT_EQ(folder, c.completed);
  }
}

TEST_F(DesktopSettingsTest, TheFileIsReadAsUtf8WhereItIsUtf8AndElseAsWindows1252) {
  const std::vector<std::string> noNotice;
  // Builds the two lines of the notice. A character left out is named by its Windows-1252 byte
  // where it has a printable one, otherwise as U+ and its number.
  auto leftOut = [](const std::string& key, const std::string& chars) {
    return std::vector<std::string>{"In " + key + " wurden Zeichen weggelassen, die die Kasse",
                                    "nicht darstellen kann: " + chars};
  };
  struct Case {
    std::string file;
    std::string text1, folder;
    std::vector<std::string> notices;
  };
  // The encoding is decided line by line. For C3 BC FC the whole line is no UTF-8, so it is read
  // as three Windows-1252 letters, of which the register can hold only the last; the folder line
  // after it is still UTF-8.
  const Case cases[] = {
      {"VERM_TEXT_1=M\xC3\xBCller & S\xC3\xB6hne\r\n", "M\xFCller & S\xF6hne", "./", noNotice},
      {"VERM_TEXT_1=M\xFCller & S\xF6hne\r\n", "M\xFCller & S\xF6hne", "./", noNotice},  // from Windows
      // Characters that the register cannot hold are left out, and named.
      {"VERM_TEXT_1=Caf\xC3\xA9 \xE2\x82\xAC"
       "5 \xC5\x81"
       "odz\n",
       "Caf 5 odz", "./", leftOut("VERM_TEXT_1", "\xE9 \x80 U+0141")},
      {"VERM_TEXT_1=a\tb\n", "ab", "./", leftOut("VERM_TEXT_1", "U+0009")},
      {"VERM_TEXT_2=Caf\xE9\n", "", "./", leftOut("VERM_TEXT_2", "\xE9")},
      // What is left never makes the text of a key tested before its own.
      {"VERM_TEXT_1=VOR ZENTRIEREN\xE9=JA\n", "VOR ", "./", leftOut("VERM_TEXT_1", "\xE9")},
      {"VERM_TEXT_1=VERM_TEXT_\xE9"
       "3=X\n",
       "VERM_TEXT_3=X", "./", leftOut("VERM_TEXT_1", "\xE9")},
      // The 27 characters are counted after leaving out.
      {"VERM_TEXT_1=\xC3\xA9" + std::string(30, 'x') + "\n", std::string(27, 'x'), "./",
       leftOut("VERM_TEXT_1", "\xE9")},
      // One line that is no UTF-8 is read as Windows-1252, the others still as UTF-8.
      {"VERM_TEXT_1=\xC3\xBC\xFC\nGOBD_PFAD=/daten/j\xC3\xBCrgen\n", "\xFC", "/daten/j\xC3\xBCrgen/",
       leftOut("VERM_TEXT_1", "\xC3 \xBC")},
      // A folder keeps the bytes the system names it by: UTF-8.
      {"GOBD_PFAD=/daten/j\xFCrgen\n", "", "/daten/j\xC3\xBCrgen/", noNotice},
      {"GOBD_PFAD=/\xC3\xA9t\xC3\xA9\n", "", "/\xC3\xA9t\xC3\xA9/", noNotice},
      // An overlong form and a surrogate are no UTF-8.
      {"GOBD_PFAD=/a\xC0\xAF\n", "", "/a\xC3\x80\xC2\xAF/", noNotice},
      {"GOBD_PFAD=/\xED\xA0\x80\n", "", "/\xC3\xAD\xC2\xA0\xE2\x82\xAC/", noNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramSettings s = Read(c.file);
    EXPECT_EQ(Text(s.landlordTexts[0]), c.text1);
    EXPECT_EQ(s.readoutFolder, c.folder);
    // The exact list is compared, so a case without losses must also give no notice.
    EXPECT_EQ(notices_, c.notices);
  }
}

TEST_F(DesktopSettingsTest, WriteThenReadGivesTheSameSettings) {
  ProgramSettings settings;
  settings.centreHeadings = true;
  settings.noCsvBesideSaved = true;
  settings.restoreJournal = true;
  // Holds small letters and a comma, which register text does not keep. This tells the text
  // written to the file from the one left in the settings afterwards.
  SetText(settings.landlordTexts[0], "Fest am See, 1. Tag");
  SetText(settings.landlordTexts[2],
          "\xDC"
          "bernachtung");
  settings.readoutFolder = "/home/kasse/gobd/";
  settings.serialDevices[1] = "/dev/ttyUSB0";

  // Writes the texts as PC text first and then converts them in the settings passed in, so the
  // call changes its argument.
  ASSERT_EQ(WriteSettings(path_, settings), 0);
  // COM2 is the only serial line because only this device differs from its default. There is no
  // RESTAURIEREN line although the flag is set.
  EXPECT_EQ(FileText(),
            "ZENTRIEREN=JA\r\n"
            "LOESCHE_FER=NEIN\r\n"
            "LOESCHE_TST=NEIN\r\n"
            "LOESCHE_CSV=JA\r\n"
            "DRUCKEN_IN_DATEI=NEIN\r\n"
            "VERM_TEXT_1=Fest am See, 1. Tag\r\n"
            "VERM_TEXT_2=\r\n"
            "VERM_TEXT_3=\xC3\x9C"
            "bernachtung\r\n"
            "GOBD_PFAD=/home/kasse/gobd/\r\n"
            "COM2=/dev/ttyUSB0\r\n");
  // The texts were written as typed and are register text from now on.
  EXPECT_EQ(Text(settings.landlordTexts[0]), "FEST AM SEE. 1. TAG");
  EXPECT_EQ(Text(settings.landlordTexts[2]),
            "\xF5"
            "BERNACHTUNG");

  ProgramSettings back;
  std::vector<std::string> notices;
  ASSERT_TRUE(ReadSettings(path_, back, notices));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(back.restoreJournal);  // RESTAURIEREN is never written
  EXPECT_EQ(Text(back.landlordTexts[0]), "Fest am See, 1. Tag");
  EXPECT_EQ(back.serialDevices, settings.serialDevices);
  // Two fields cannot match after the round trip: the restore flag is not written, and the texts
  // were converted after writing. Both are set equal here, so that the comparison covers
  // everything else.
  back.restoreJournal = true;
  back.landlordTexts = settings.landlordTexts;
  EXPECT_EQ(back, settings);

  // Now register text: its umlauts are written as the PC letters they are.
  ASSERT_EQ(WriteSettings(path_, settings), 0);
  EXPECT_NE(FileText().find("VERM_TEXT_3=\xC3\x9C"
                            "BERNACHTUNG\r\n"),
            std::string::npos);
  ASSERT_TRUE(ReadSettings(path_, back, notices));
  EXPECT_EQ(Text(back.landlordTexts[2]),
            "\xDC"
            "BERNACHTUNG");
  EXPECT_TRUE(notices.empty());
}

TEST_F(DesktopSettingsTest, SerialDevicesDefaultToTheFirstFourSerialPorts) {
  ProgramSettings defaults;
  ASSERT_EQ(WriteSettings(path_, defaults), 0);
  EXPECT_EQ(FileText().find("COM"), std::string::npos);

  // COM2 has an empty value and COM3 no line at all; both keep their default ports.
  const ProgramSettings s = Read("COM1=/dev/ttyACM0\r\nCOM2=\nCOM4=/dev/serial/by-id/kasse\n");
  EXPECT_EQ(s.serialDevices,
            (std::array<std::string, 4>{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyS2", "/dev/serial/by-id/kasse"}));
}

TEST_F(DesktopSettingsTest, AWrittenValueCannotStartALineOfItsOwn) {
  ProgramSettings settings;
  // The folder contains a line end followed by a valid setting. Written unchanged, it would switch
  // the restore flag on at the next read.
  settings.readoutFolder = "/tmp/\r\nRESTAURIEREN=JA";
  ASSERT_EQ(WriteSettings(path_, settings), 0);
  ProgramSettings back;
  std::vector<std::string> notices;
  ASSERT_TRUE(ReadSettings(path_, back, notices));
  EXPECT_FALSE(back.restoreJournal);
  EXPECT_EQ(back.readoutFolder, "/tmp/");
}

TEST_F(DesktopSettingsTest, AFailedWriteKeepsTheOldFileAndStillConvertsTheTexts) {
  WriteFile("ZENTRIEREN=JA\r\n");
  ProgramSettings settings;
  SetText(settings.landlordTexts[1], std::string(27, 'w').c_str());
  // The file size limit applies to a whole process, so it is set in a child and the test program
  // itself can go on writing files.
  const pid_t child = ::fork();
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which would end the child. With the signal ignored, the
    // write returns an error instead, which is the case to be tested.
    std::signal(SIGXFSZ, SIG_IGN);
    // 64 bytes are too few for the file: the first four lines alone, each flag NEIN, take 17 + 18
    // + 18 + 18 = 71 bytes.
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    const int result = WriteSettings(path_, settings);
    ::_exit(result == 1 && Text(settings.landlordTexts[1]) == std::string(27, 'W') ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit code 0 means both that the write reported 1 and that the text was converted all the same.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileText(), "ZENTRIEREN=JA\r\n");
  // The old file must be the only entry in the folder, so a failed write leaves no half-written
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);

  // A folder that cannot be made: the write fails.
  EXPECT_EQ(WriteSettings(path_ + "/unter/ferlidanti.ini", settings), 1);
}

TEST_F(DesktopSettingsTest, LandlordTextsGoIntoTheRegisterAsRegisterText) {
  // The texts go into the global register image, which is reset here so that nothing from an
  // earlier test shows in the fields.
  gImage = RegisterImage{};
  ProgramSettings settings;
  SetText(settings.landlordTexts[0], "Mieter: m\xFCller, k\xF6ln");
  // Fills the field to its last byte. The conversion has to stop at the field's size, and 27
  // characters must come out.
  std::memset(settings.landlordTexts[2].data(), 'q', kLandlordTextSize);  // no NUL at all
  ApplyLandlordTexts(settings);
  EXPECT_STREQ(reinterpret_cast<const char*>(LandlordText(0)), "MIETER: M\xF5LLER. K\xEFLN");
  EXPECT_STREQ(reinterpret_cast<const char*>(LandlordText(1)), "");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LandlordText(2))), std::string(27, 'Q'));
  // The settings hold the converted text as well, not only the register.
  EXPECT_EQ(Text(settings.landlordTexts[0]), "MIETER: M\xF5LLER. K\xEFLN");
}

TEST_F(DesktopSettingsTest, StartOptionsAreOnlySwitchedOn) {
  ProgramSettings settings;
  // Both options are global to the program and outlive a test. They are set to off here for a
  // known start and again at the end for the tests that follow.
  SetPrintToFile(false);
  SetRestoreJournalOption(false);
  SwitchOnStartOptions(settings);
  EXPECT_FALSE(PrintToFile());
  EXPECT_FALSE(RestoreJournalOption());
  settings.printToFile = true;
  settings.restoreJournal = true;
  SwitchOnStartOptions(settings);
  EXPECT_TRUE(PrintToFile());
  EXPECT_TRUE(RestoreJournalOption());
  // Settings with both flags off leave the options on; switching off takes the two setters.
  SwitchOnStartOptions(ProgramSettings{});  // a later read switches nothing off
  EXPECT_TRUE(PrintToFile());
  SetPrintToFile(false);
  SetRestoreJournalOption(false);
}

TEST_F(DesktopSettingsTest, DefaultPathBesideTheProgramOrInTheConfigFolder) {
  // Copies the value, because the pointer from getenv may not outlast a later setenv. An unset
  // variable gives nullopt and is thus told apart from an empty one.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
  };
  const std::optional<std::string> xdg = saved("XDG_CONFIG_HOME");
  const std::optional<std::string> home = saved("HOME");

  // The program's folder exists and can be written, so the settings file belongs beside the
  // program.
  EXPECT_EQ(DefaultSettingsPath((dir_ / "ferlidanti").string()), (dir_ / "ferlidanti.ini").string());
  const std::string elsewhere = (dir_ / "fehlt" / "ferlidanti").string();  // a folder nobody can write
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  // Without a usable program folder XDG_CONFIG_HOME decides, provided it is an absolute path. The
  // relative one set next is passed over in favour of .config in the home folder, just as if it
  // were unset.
  EXPECT_EQ(DefaultSettingsPath(elsewhere), "/cfg/ferlidanti/ferlidanti.ini");
  ::setenv("XDG_CONFIG_HOME", "relativ", 1);
  ::setenv("HOME", "/home/kasse", 1);
  EXPECT_EQ(DefaultSettingsPath(elsewhere), "/home/kasse/.config/ferlidanti/ferlidanti.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultSettingsPath(elsewhere), "/home/kasse/.config/ferlidanti/ferlidanti.ini");

  // XDG_CONFIG_HOME has just been removed, so it needs restoring only if it was set before. HOME
  // was changed and therefore has to be removed again if it did not exist.
  if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  if (home) {
    ::setenv("HOME", home->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }

  // The configuration folder is made at the first write.
  ProgramSettings settings;
  // Two folder levels do not exist yet, so the write has to make both before it can create the
  // file.
  const std::string nested = (dir_ / "cfg" / "ferlidanti" / "ferlidanti.ini").string();
  ASSERT_EQ(WriteSettings(nested, settings), 0);
  EXPECT_TRUE(fs::is_regular_file(nested));
}

}  // namespace
}  // namespace ferli
