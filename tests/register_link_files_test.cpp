// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and saving files through the register session: which kind of file
// does what, the results the window title shows, and the notices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "durable_file.h"
#include "function_dispatcher.h"
#include "programming_file.h"
#include "readout_file.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"
#include "scratch_folder.h"
#include "settings_file.h"

namespace ferli::test {
namespace {

class RegisterLinkFilesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(folder.Made()); }

  RegisterSession& Session() { return scenario.Session().Session(); }
  RecordingPanel& Panel() { return scenario.Session().Panel(); }

  // A register with one article, saved to name.
  std::string SaveProgrammedRegister(const std::string& name, int expected = 0) {
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, kNoPrice, kNoPrice}});
    FinishProgramming();
    EXPECT_EQ(Session().SaveFile(folder.Path(name)), expected);
    return folder.Path(name);
  }

  ScratchFolder folder;
  Scenario scenario;
};

TEST_F(RegisterLinkFilesTest, AMissingFileLeavesTheRegisterCleared) {
  EXPECT_EQ(Session().LoadFile(folder.Path("ferli_m.fer")), 2);
  EXPECT_EQ(ArticleOnKey(0), 30u);
  EXPECT_TRUE(Panel().messages.empty());
}

TEST_F(RegisterLinkFilesTest, ASavedFileLoadsBackWithItsEvaluationBeside) {
  const std::string path = SaveProgrammedRegister("fest.fer");
  EXPECT_NE(folder.Read("fest.csv").find("BIER ;1 ;2,50 ;"), std::string::npos);
  SetDataModified(true);
  EXPECT_EQ(Session().LoadFile(path), 2);
  EXPECT_EQ(ArticleOnKey(0), 0u);
  EXPECT_TRUE(DataModified()) << "loading programming data leaves the modified mark alone";
}

TEST_F(RegisterLinkFilesTest, SavingRefusesReadoutNamesAndReadOnlyFiles) {
  SetDataModified(true);
  EXPECT_EQ(Session().SaveFile(folder.Path("fest.GOBD")), 1);
  EXPECT_EQ(Panel().messageBoxes, (std::vector<std::string>{"Schreiben nicht erfolgreich"}));
  EXPECT_TRUE(folder.Entries().empty());
  EXPECT_TRUE(DataModified());
}

TEST_F(RegisterLinkFilesTest, TheEvaluationTakesTheFilesNameWithCsvForItsExtension) {
  struct Case {
    const char* saved;
    const char* evaluation;
  };
  const Case cases[] = {
      {"fest.fer", "fest.csv"},
      {"fest.v1.fer", "fest.v1.csv"},
      {"ordner.v1/x", "ordner.v1/x.csv"},  // never into the folder above
      {"ohne", "ohne.csv"},
      {"x.f", "x.csv"},
      {".profil", ".profil.csv"},
      {"FEST.CSV", "FEST.csv"},
  };
  std::filesystem::create_directory(folder.Path("ordner.v1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SaveProgrammedRegister(c.saved);
    EXPECT_EQ(Session().LastSave().evaluationPath, folder.Path(c.evaluation));
    EXPECT_NE(folder.Read(c.evaluation).find("BIER ;1 ;2,50 ;"), std::string::npos);
    EXPECT_EQ(folder.Read(c.saved).size(), kProgrammingFileSize);
  }
  // Nothing else: the folder ordner.v1 holds its two files.
  EXPECT_EQ(folder.Entries().size(), 2 * std::size(cases) - 1);
}

TEST_F(RegisterLinkFilesTest, AnEvaluationThatCannotBeWrittenFailsTheSaveButKeepsTheFile) {
  // A folder where the evaluation would go: the file is saved, the
  // evaluation is not, and the user is told.
  std::filesystem::create_directory(folder.Path("fest.csv"));
  SetDataModified(true);
  SaveProgrammedRegister("fest.fer", 1);
  EXPECT_EQ(folder.Read("fest.fer").size(), kProgrammingFileSize);
  EXPECT_EQ(Panel().messageBoxes, (std::vector<std::string>{"Schreiben nicht erfolgreich"}));
  EXPECT_TRUE(Session().LastSave().dataWritten);
  EXPECT_EQ(Session().LastSave().evaluationError, EISDIR);
  EXPECT_TRUE(DataModified());

  // A file named ".csv" would get its evaluation over itself: it gets none,
  // and that is no silent success either.
  SaveProgrammedRegister("daten.csv", 1);
  EXPECT_EQ(folder.Read("daten.csv").size(), kProgrammingFileSize);
  EXPECT_EQ(Session().LastSave().evaluationError, 0);
  EXPECT_FALSE(Session().LastSave().evaluationWritten);
}

TEST_F(RegisterLinkFilesTest, PathsOfAnyLengthAreSavedLoadedAndPlayed) {
  const std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c');
  std::filesystem::create_directories(folder.Path(deep));
  const std::string saved = SaveProgrammedRegister(deep + "/fest.fer");
  EXPECT_GT(saved.size(), 370u);
  EXPECT_NE(folder.Read(deep + "/fest.csv").find("BIER"), std::string::npos);
  EXPECT_EQ(Session().LoadFile(saved), 2);
  EXPECT_EQ(ArticleOnKey(0), 0u);

  const std::string macro = folder.Write(deep + "/m.tst", "l101e58293eFESTe\r\nl$");
  EXPECT_EQ(Session().LoadFile(macro), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(HeadingLine(0))), "FEST");
  EXPECT_FALSE(Session().PlayMacroFile(folder.Path(deep + "/fehlt.tst")));

  // A file name as long as a name can be: the temporary file beside it
  // still fits.
  const std::string longest(251, 'n');
  SaveProgrammedRegister(longest + ".fer");
  EXPECT_EQ(folder.Read(longest + ".fer").size(), kProgrammingFileSize);
}

TEST_F(RegisterLinkFilesTest, NoEvaluationBesideWhenTheSettingsSaySo) {
  Session().Settings().noCsvBesideSaved = true;
  SaveProgrammedRegister("fest.fer");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fest.fer"}));
}

TEST_F(RegisterLinkFilesTest, AFileWithAWrongLegacySignatureIsFaulty) {
  const std::string path = folder.Write("alt.fer", std::string(58005, 'x'));
  EXPECT_EQ(Session().LoadFile(path), 0);
  EXPECT_EQ(Panel().messages, (std::vector<std::string>{"Die Datei konnte nicht ausgewertet werden. Bitte \xFC"
                                                        "ber-",
                                                        "pr\xFC"
                                                        "fen Sie diese Daten."}));
  EXPECT_TRUE(Panel().messagesShown);
}

TEST_F(RegisterLinkFilesTest, AReadoutWithAWrongCheckByteIsNotLoaded) {
  std::string bytes(65536, '\0');
  bytes[65535] = 1;
  const std::string path = folder.Write("fest.GOBD", bytes);
  EXPECT_EQ(Session().LoadFile(path), 0);
  ASSERT_GE(Panel().messages.size(), 3u);
  EXPECT_EQ(Panel().messages.front(), std::string(kChecksumNotice[0]));
}

TEST_F(RegisterLinkFilesTest, AReadOnlyFileLoadsWithResult1) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "root may write every file and cannot drop root";
  const std::string path = SaveProgrammedRegister("fest.fer");
  GiveToUnprivilegedChild(folder.Folder());
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(InChild(true, [&] { return Session().LoadFile(path); }), 1);
  EXPECT_EQ(InChild(true, [&] { return Session().SaveFile(path); }), 1);
}

TEST_F(RegisterLinkFilesTest, AMacroFileIsPlayedOnTheKeysAndClearsTheModifiedMark) {
  const std::string path = folder.Write("prog.tst", "l101e58293e#comment#FESTe\r\nl$");
  SetDataModified(true);
  EXPECT_EQ(Session().LoadFile(path), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(HeadingLine(0))), "FEST");
  EXPECT_FALSE(DataModified());
}

// Only regular files are read, never waited for; a ".tst" is played only
// when it passes the same check as a macro that is sent.
TEST_F(RegisterLinkFilesTest, WhatIsNoFileOrNoMacroIsRefusedAtOnceWithAMessage) {
  ASSERT_EQ(::mkfifo(folder.Path("rohr.fer").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(folder.Path("rohr.tst").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder.Path("null.tst"));
  std::filesystem::create_directory(folder.Path("ordner.fer"));
  folder.Write("daten.tst", std::string("l102e\0", 6));
  const std::string noFile = "Sie ist keine gew\xF6hnliche Datei, sondern ein Ordner, ein Ger\xE4t oder eine Pipe.";
  auto cannotOpen = [&](const char* name) {
    return std::vector<std::string>{"Die Datei " + folder.Path(name) +
                                        " kann nicht ge\xF6"
                                        "ffnet werden.",
                                    noFile};
  };
  auto noMacro = [&](const char* name, const std::string& why) {
    return std::vector<std::string>{"Die Datei " + folder.Path(name) + " ist kein Tastaturmakro.", why};
  };
  const struct {
    const char* name;
    std::vector<std::string> loaded;  // the message list after LoadFile
    std::vector<std::string> played;  // after PlayMacroFile ("Makro lesen")
  } cases[] = {
      {"rohr.fer", cannotOpen("rohr.fer"), noMacro("rohr.fer", "Sie enth\xE4lt Programmierdaten (.fer).")},
      {"ordner.fer", cannotOpen("ordner.fer"), noMacro("ordner.fer", "Sie enth\xE4lt Programmierdaten (.fer).")},
      {"rohr.tst", cannotOpen("rohr.tst"), noMacro("rohr.tst", noFile)},
      {"null.tst", cannotOpen("null.tst"), noMacro("null.tst", noFile)},
      {"daten.tst", noMacro("daten.tst", "Das Byte 0x00 an Stelle 5 ist keine Taste."),
       noMacro("daten.tst", "Das Byte 0x00 an Stelle 5 ist keine Taste.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Panel().messages.clear();
    EXPECT_EQ(Session().LoadFile(folder.Path(c.name)), 0);
    EXPECT_EQ(Panel().messages, c.loaded);
    EXPECT_TRUE(Panel().messagesShown);
    EXPECT_EQ(ArticleOnKey(0), 30u);
    Panel().messages.clear();
    EXPECT_FALSE(Session().PlayMacroFile(folder.Path(c.name)));
    EXPECT_EQ(Panel().messages, c.played);
  }
}

// What a command reads from a pipe loads as the same file does; a pipe that
// never ends (here /dev/zero) ends at the size of the largest file of its
// kind, with an error.
TEST_F(RegisterLinkFilesTest, FilesThroughAPipeLoadAsTheirFilesDoAndAnEndlessOneEnds) {
  const std::string programming = SaveProgrammedRegister("fest.fer");
  std::string image(reinterpret_cast<const char*>(gImage.deviceMemory.data()), gImage.deviceMemory.size());
  image.append(reinterpret_cast<const char*>(gImage.dataSetStore.data()), gImage.dataSetStore.size());
  const std::string readout = folder.Write("fest.GOBD", image);
  ASSERT_EQ(ConvertReadout(readout, folder.Folder().string(), false), ConvertResult::Converted);
  const std::string macro = folder.Write("prog.tst", "l101e58293e#comment#FESTe\r\nl$");
  for (const std::string& path : {programming, readout, macro}) {
    SCOPED_TRACE(path);
    const RegisterImage before = gImage;  // both loads start from here
    ASSERT_GE(Session().LoadFile(path), 1);
    const auto device = gImage.deviceMemory;
    const auto store = gImage.dataSetStore;
    const std::string file = folder.Read(std::filesystem::path(path).filename().string());

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < file.size();) {
        const ssize_t n = ::write(ends[1], file.data() + at, file.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadStream(ends[0], RegisterSession::StreamLimit(path), bytes), FileReading::kRead);
    writer.join();
    ::close(ends[0]);
    gImage = before;
    EXPECT_EQ(Session().LoadBytes(path, bytes), 1);  // never saved back
    EXPECT_EQ(gImage.deviceMemory, device);
    EXPECT_EQ(gImage.dataSetStore, store);

    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    EXPECT_EQ(ReadStream(zero, RegisterSession::StreamLimit(path), bytes), FileReading::kTooLong);
    EXPECT_EQ(bytes.size(), RegisterSession::StreamLimit(path));
    ::close(zero);
  }
}

// The notice of an evaluation that opening or saving leaves as it is.
std::vector<std::string> KeptNotice(const std::string& path, bool storedReadout) {
  return {"Die Auswertung " + path + " wird nicht ersetzt.",
          storedReadout ? "Sie geh\xF6rt zu einem gespeicherten Datenabzug." : "Sie ist schreibgesch\xFCtzt."};
}

void RemoveWriteBits(const std::string& path) {
  std::filesystem::permissions(
      path,
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
}

// A stored readout is read-only and its evaluation was stored with it:
// opening the readout again leaves that evaluation as it is, whatever the
// restore setting makes of the register now, and says so. Only an
// evaluation beside a readout that is not stored, and that may be written,
// is written anew.
TEST_F(RegisterLinkFilesTest, OpeningAReadoutNeverReplacesAKeptEvaluation) {
  SaveProgrammedRegister("fest.fer");
  std::string image(reinterpret_cast<const char*>(gImage.deviceMemory.data()), gImage.deviceMemory.size());
  image.append(reinterpret_cast<const char*>(gImage.dataSetStore.data()), gImage.dataSetStore.size());
  const std::string kStored = "gespeichert\r\n";
  const struct {
    const char* name;
    bool readoutReadOnly;
    bool evaluationReadOnly;
    bool restore;
    bool kept;
  } cases[] = {
      {"stored, restore off", true, false, false, true},
      {"stored, restore on", true, false, true, true},
      {"stored, both read-only, restore on", true, true, true, true},
      {"read-only evaluation beside a writable readout", false, true, false, true},
      {"writable, restore off", false, false, false, false},
      {"writable, restore on", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder.Path("fest.GOBD"));
    std::filesystem::remove(folder.Path("fest.csv"));
    const std::string readout = folder.Write("fest.GOBD", image);
    ASSERT_EQ(ConvertReadout(readout, folder.Folder().string(), false), ConvertResult::Converted);
    folder.Write("fest.csv", kStored);
    if (c.readoutReadOnly) RemoveWriteBits(readout);
    if (c.evaluationReadOnly) RemoveWriteBits(folder.Path("fest.csv"));
    SetRestoreJournalOption(c.restore);
    gImage = RegisterImage{};

    EXPECT_EQ(Session().LoadFile(readout), 1);
    SetRestoreJournalOption(false);
    EXPECT_EQ(ArticleOnKey(0), 0u) << "the readout is loaded all the same";
    if (c.kept) {
      EXPECT_EQ(folder.Read("fest.csv"), kStored);
      EXPECT_EQ(Panel().messages, KeptNotice(folder.Path("fest.csv"), c.readoutReadOnly));
      EXPECT_TRUE(Panel().messagesShown);
    } else {
      EXPECT_NE(folder.Read("fest.csv").find("BIER ;1 ;2,50 ;"), std::string::npos);
      EXPECT_TRUE(Panel().messages.empty());
    }
  }

  // A stored readout opened as it was stored: its evaluation already holds
  // what the open would write, so there is nothing to say.
  ASSERT_EQ(Session().LoadFile(folder.Path("fest.GOBD")), 1);
  const std::string written = folder.Read("fest.csv");
  RemoveWriteBits(folder.Path("fest.GOBD"));
  gImage = RegisterImage{};
  EXPECT_EQ(Session().LoadFile(folder.Path("fest.GOBD")), 1);
  EXPECT_EQ(folder.Read("fest.csv"), written);
  EXPECT_TRUE(Panel().messages.empty());
}

// Saving programming data under a stored readout's name would put its
// evaluation over the one stored with the readout: the data is saved, the
// evaluation is not, and the save fails as a failed evaluation does.
TEST_F(RegisterLinkFilesTest, SavingBesideAKeptEvaluationSavesOnlyTheData) {
  const struct {
    const char* name;
    bool storedReadout;  // else the evaluation itself is read-only
  } cases[] = {{"beside a stored readout", true}, {"over a read-only evaluation", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"fest.fer", "fest.csv", "fest.GOBD"}) std::filesystem::remove(folder.Path(name));
    folder.Write("fest.csv", "gespeichert");
    if (c.storedReadout) {
      RemoveWriteBits(folder.Write("fest.GOBD", std::string(kReadoutFileSize, '\0')));
    } else {
      RemoveWriteBits(folder.Path("fest.csv"));
    }
    Panel().messages.clear();
    Panel().messageBoxes.clear();
    SetDataModified(true);

    SaveProgrammedRegister("fest.fer", 1);
    EXPECT_EQ(folder.Read("fest.fer").size(), kProgrammingFileSize);
    EXPECT_EQ(folder.Read("fest.csv"), "gespeichert");
    const RegisterSession::SaveOutcome& save = Session().LastSave();
    EXPECT_TRUE(save.dataWritten);
    EXPECT_TRUE(save.evaluationKept);
    EXPECT_FALSE(save.evaluationWritten);
    EXPECT_EQ(save.evaluationError, EACCES);
    EXPECT_EQ(Panel().messages, KeptNotice(folder.Path("fest.csv"), c.storedReadout));
    EXPECT_EQ(Panel().messageBoxes, (std::vector<std::string>{"Schreiben nicht erfolgreich"}));
    EXPECT_TRUE(DataModified());
  }
}

TEST_F(RegisterLinkFilesTest, TheSettingsLandlordTextsOverrideTheFile) {
  const std::string path = SaveProgrammedRegister("fest.fer");
  auto& text = Session().Settings().landlordTexts[0];
  const std::string typed = "Danke, bis bald";
  std::copy(typed.begin(), typed.end(), text.begin());
  EXPECT_EQ(Session().LoadFile(path), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LandlordText(0))), "DANKE. BIS BALD");
}

}  // namespace
}  // namespace ferli::test
