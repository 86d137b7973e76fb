// SPDX-License-Identifier: GPL-3.0-or-later
// The small commands of the front panel's menu without the window: sorting
// the keys, centring the headings, choosing an operator, the short help,
// the about box and the options dialog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "access_codes.h"
#include "function_dispatcher.h"
#include "heading_centring.h"
#include "key_sorting.h"
#include "memory_areas.h"
#include "options_dialog.h"
#include "programming_accessors.h"
#include "recording_panel.h"
#include "register_fixture.h"
#include "register_image.h"
#include "register_session.h"
#include "scratch_folder.h"
#include "small_commands.h"

namespace ferli {
namespace {

using test::ArticleSetup;
using test::ProgramArticle;

// Each test gets its own scratch folder and a session without a register file. The panel must be
// declared before the session, which takes its address: members are constructed in this order and
// destroyed in reverse.
class DesktopCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    session.LoadFile(folder.Path("none.fer"));
  }
  test::ScratchFolder folder;
  RecordingPanel panel;
  RegisterSession session{&panel};
};

// BIER, COLA and WASSER on keys 0..2, SEKT active on no key, a second COLA
// on key 4.
class Sorting : public DesktopCommands {
 protected:
  void SetUp() override {
    DesktopCommands::SetUp();
    const char* names[] = {"BIER", "COLA", "WASSER", "SEKT", "COLA"};
    const unsigned keys[] = {0, 1, 2, 3, 4};
    for (unsigned a = 0; a < 5; ++a)
      ProgramArticle(a, ArticleSetup{.key = keys[a], .name = names[a], .prices = {100, -1, -1}});
    // Article 3 was programmed on key 3 and is now taken off it again, which leaves it active
    // without a key.
    PutArticleOnKey(3, prog::kNoArticle);
    // The tests check later that sorting marks the data as modified, which would prove nothing if
    // the setup had left that mark behind.
    session.ProgrammingDataChanged(DataChange::kMacroPlayed);  // stored, not modified
  }
  // Maps key to article number and leaves out empty keys, so an expected layout names only the
  // occupied ones.
  std::map<unsigned, unsigned> Keys() const {
    std::map<unsigned, unsigned> keys;
    for (unsigned k = 0; k < prog::kKeyCount; ++k) {
      if (ArticleOnKey(k) != prog::kNoArticle) keys[k] = ArticleOnKey(k);
    }
    return keys;
  }
};

TEST_F(Sorting, TheSortingFilePutsArticlesOnTheNamedPositions) {
  // An article moved to an occupied position swaps places with the one there. For "COLA$1",
  // article 1 goes to key 0 and BIER to key 1; then article 4 goes to key 0 and article 1 to key
  // 4. Positions count from 1 but do not follow the key numbers throughout: 15 is key 24, 16 is
  // key 14, 25 is key 23 and 26 is key 25.
  const std::map<unsigned, unsigned> start = {{0, 0}, {1, 1}, {2, 2}, {4, 4}};
  const struct {
    const char* file;
    std::map<unsigned, unsigned> keys;
  } cases[] = {
      {"COLA$1\n", {{0, 4}, {1, 0}, {2, 2}, {4, 1}}},  // both namesakes in turn; the last stays
      {"WASSER$1\n", {{0, 2}, {1, 1}, {2, 0}, {4, 4}}},
      {"wasser$ 1\n", {{0, 2}, {1, 1}, {2, 0}, {4, 4}}},  // PC text in the register's spelling, blanks before N
      {"WASSER$1\nBIER$1\n", start},                      // in file order
      {"WEIN$1\n", start},                                // no such article
      {"SEKT$1\n", start},                                // on no key
      {"BIER$1\n", start},                                // already there
      {";WASSER$1\n", start},
      {"WASSER1\n", start},
      {"WASSER$0\nWASSER$31\nWASSER$-3\n", start},
      {"WASSER$\n", {{0, 0}, {1, 1}, {29, 2}, {4, 4}}},  // no number: position 30
      {"WASSER$15\n", {{0, 0}, {1, 1}, {24, 2}, {4, 4}}},
      {"WASSER$16\n", {{0, 0}, {1, 1}, {14, 2}, {4, 4}}},
      {"WASSER$25\n", {{0, 0}, {1, 1}, {23, 2}, {4, 4}}},
      {"WASSER$26\n", {{0, 0}, {1, 1}, {25, 2}, {4, 4}}},
      {"WASSER                     $1\n", start},  // "$" as the 29th character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The previous case has moved the keys, so the layout is set up afresh by hand for each case.
    SetUp();
    const std::string path = folder.Write("autosort.dat", c.file);
    SortKeys(session, path);
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_EQ(CurrentFunctionNumber(), 117u) << "key swapping follows";
    EXPECT_TRUE(DataModified()) << "key swapping is a programming function";
    // ArticleOnKey gives the current map and deviceMemory the stored one. Both must agree after
    // the sort.
    for (unsigned k = 0; k < prog::kKeyCount; ++k) {
      EXPECT_EQ(gImage.deviceMemory[prog::kKeyMap + k], ArticleOnKey(k)) << "stored, so that a save keeps it";
    }
  }
}

TEST_F(Sorting, WithoutASortingFileOnlyKeySwappingStarts) {
  // The labels are emptied first, so that a label written during the call would be visible. The
  // refresh is only pending afterwards.
  panel.articleLabels = {};
  SortKeys(session, folder.Path("autosort.dat"));
  EXPECT_EQ(CurrentFunctionNumber(), 117u);
  EXPECT_EQ(panel.articleLabels[1], "") << "the labels are not shown anew";
  EXPECT_TRUE(session.RefreshPending());
}

// A line holds 27 characters, and half the free ones, rounded down, go in front: "FEST" gets (27 -
// 4) / 2 = 11 blanks, and 26 characters get none. An empty line is passed over, but a line that
// starts with a blank ends the work, so lines after it stay as they are. Headings whose first line
// is already indented are therefore not moved again.
TEST(HeadingCentring, EachLineGetsHalfItsFreeRoomInFront) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> centred;
    bool changed;
  } cases[] = {
      {{"FEST", "", "ABC"}, {std::string(11, ' ') + "FEST", "", std::string(12, ' ') + "ABC"}, true},
      {{"", "", ""}, {"", "", ""}, false},  // an empty line stays empty: the head ends there
      {{std::string(27, 'X'), std::string(26, 'Y'), "A"},
       {std::string(27, 'X'), std::string(26, 'Y'), std::string(13, ' ') + "A"},
       true},
      {{"FEST", " MITTE", "ABC"}, {std::string(11, ' ') + "FEST", " MITTE", "ABC"}, true},  // a blank first: stop
      {{" FEST", "ABC", ""}, {" FEST", "ABC", ""}, false},
  };
  for (const auto& c : cases) {
    uint8_t lines[3 * prog::kTextSize] = {};
    // std::string::copy adds no NUL. The zeroed buffer supplies it, and the limit of 27 keeps the
    // last byte of each line free for it.
    for (std::size_t k = 0; k < 3; ++k) c.lines[k].copy(reinterpret_cast<char*>(lines + prog::kTextSize * k), 27);
    EXPECT_EQ(CentreHeadings(lines), c.changed) << c.lines[0];
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines + prog::kTextSize * k)), c.centred[k]) << c.lines[k];
    }
  }
}

TEST_F(DesktopCommands, CentringStoresTheHeadingsAndMarksThemModified) {
  SetDeviceText(HeadingLine(0), prog::kTextSize, "FEST");
  CentreRegisterHeadings(session);
  EXPECT_TRUE(DataModified());
  // The text is read from the device memory and not through HeadingLine, which shows that centring
  // also stored it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gImage.deviceMemory.data() + prog::kHeadingLines)),
            std::string(11, ' ') + "FEST");
}

TEST_F(DesktopCommands, TheOperatorDialogTakesAWholeNumberFrom1To31) {
  const std::string range = "Geben Sie bitte eine ganze Zahl zwischen 1 und 31 ein.";
  const std::string whole = "Geben Sie bitte eine ganze Zahl ein.";
  // Whole numbers outside the range get the range message, even one too large for 32 bits, and
  // anything else that is refused gets the other message. A plus sign and blanks around the number
  // are accepted.
  const struct {
    const char* text;
    int keyNumber;  // 0: the dialog stays open
    std::string message;
  } cases[] = {{"0", 0, range}, {"32", 0, range}, {"-5", 0, range},  {"99999999999", 0, range}, {"abc", 0, whole},
               {"", 0, whole},  {"5x", 0, whole}, {"1.5", 0, whole}, {"+", 0, whole},           {"5", 5, ""},
               {" 7 ", 7, ""},  {"+31", 31, ""},  {"1", 1, ""}};
  for (const auto& c : cases) {
    const OperatorKeyEntry entry = ReadOperatorKeyEntry(c.text);
    // An entry without a number reads as 0 here, which cannot hide a wrong result because 0 is
    // never a valid key number.
    EXPECT_EQ(entry.keyNumber.value_or(0), c.keyNumber) << c.text;
    EXPECT_EQ(entry.message, c.message) << c.text;
  }
}

TEST_F(DesktopCommands, ChoosingAnOperatorPresentsItsKey) {
  test::ProgramOperator(3, {.keyNumber = 5, .name = "WIRT"});
  test::FinishProgramming();
  const uint8_t before = CurrentOperatorNumber();
  for (const char* refused : {"0", "32", "abc"}) {
    // The entry is an optional output that receives the message for a refused text; the successful
    // call below does without it.
    OperatorKeyEntry entry;
    EXPECT_FALSE(PresentChosenOperator(session, refused, &entry));
    EXPECT_FALSE(entry.message.empty());
    EXPECT_EQ(CurrentOperatorNumber(), before) << "the register is not touched";
  }
  EXPECT_TRUE(PresentChosenOperator(session, "5"));
  // The text names a key number, but the current operator is given by its index: key 5 belongs to
  // operator 3.
  EXPECT_EQ(CurrentOperatorNumber(), 3u);
}

TEST_F(DesktopCommands, TheShortHelpShowsTheConfiguredPinAndComesTwiceWhenAskedTwice) {
  // The access codes are shared by the whole process. The PIN is put back before the first ASSERT,
  // since a failure there would leave the function and keep the changed value for later tests.
  const uint32_t kept = ConfiguredAccessCodes().defaultPin;
  ConfiguredAccessCodes().defaultPin = 1234;
  const std::vector<std::string> lines = ShortHelpLines();
  ConfiguredAccessCodes().defaultPin = kept;
  ASSERT_EQ(lines.size(), 38u);
  // The PIN is padded with zeros to five digits. The lines are built anew on each call, so the
  // next check already sees the restored PIN.
  EXPECT_EQ(lines[7], "best\344tigen Sie mit ENTER. Die Geheimzahl lautet 01234.");
  EXPECT_EQ(ShortHelpLines()[7], "best\344tigen Sie mit ENTER. Die Geheimzahl lautet 58293.");
  // Checks that the line starts with at least 16 blanks without fixing the text behind them.
  EXPECT_EQ(lines[2].substr(0, 17), std::string(16, ' ') + lines[2][16]);
  // An octal escape ends after three digits, so the letters behind it are not taken in; as a hex
  // escape it would swallow the "e".
  EXPECT_EQ(lines[37], "zu schlie\337en.");

  ShowShortHelp(session, panel);
  ShowShortHelp(session, panel);
  EXPECT_TRUE(panel.messagesShown);
  // Two calls of 38 lines each give 76: the second help is appended and does not replace the
  // first.
  ASSERT_EQ(panel.messages.size(), 76u);
  EXPECT_EQ(std::vector<std::string>(panel.messages.begin() + 38, panel.messages.end()), ShortHelpLines());
}

TEST(AboutBox, ShowsTheProjectsVersion) {
  // The version macro is a string literal, which the compiler joins to the text before it.
  EXPECT_EQ(AboutLines()[0], "Ferlidanti Version " FERLI_PROJECT_VERSION);
  EXPECT_EQ(kAboutCaption, "Info \374ber Ferlidanti");
}

class OptionsDialog : public DesktopCommands {
 protected:
  // The restore option belongs to the process and outlives the session, so a test that switches it
  // on would affect those that follow.
  void TearDown() override { SetRestoreJournalOption(false); }
  std::string settingsPath() const { return folder.Path("ferlidanti.ini"); }
};

// The model works on a copy of the settings until Accept writes the file and puts the texts into
// the register. The radio numbers do not follow the order of the lines: radio 3 is LOESCHE_TST,
// the third line, and radio 4 is DRUCKEN_IN_DATEI, the fifth.
TEST_F(OptionsDialog, OkWritesTheLinesInOrderWithCrLf) {
  session.Settings().hideMacroFiles = true;
  OptionsDialogModel model(session.Settings());
  EXPECT_EQ(model.Radio(3), kRadioYes) << "LOESCHE_TST";
  EXPECT_EQ(model.Radio(0), kRadioNo);
  model.SetRadio(0, kRadioYes);
  model.SetRadio(3, kRadioNo);
  model.SetRadio(4, kRadioYes);
  model.SetEditText(0, "M\xC3\xBCller & S\xC3\xB6hne");
  model.SetEditText(kFolderEdit, folder.Path("archiv"));
  EXPECT_EQ(model.Accept(session, settingsPath()), 0);
  // The file keeps the landlord text as typed, in UTF-8, whereas the register holds it in capitals
  // and its own character set. The folder gains a closing slash.
  EXPECT_EQ(folder.Read("ferlidanti.ini"),
            "ZENTRIEREN=JA\r\nLOESCHE_FER=NEIN\r\nLOESCHE_TST=NEIN\r\nLOESCHE_CSV=NEIN\r\nDRUCKEN_IN_DATEI=JA\r\n"
            "VERM_TEXT_1=M\xC3\xBCller & S\xC3\xB6hne\r\nVERM_TEXT_2=\r\nVERM_TEXT_3=\r\nGOBD_PFAD=" +
                folder.Path("archiv") + "/\r\n");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LandlordText(0))), "M\365LLER & S\357HNE")
      << "the text is in the register at once";
  // Shown again as the register holds it.
  EXPECT_EQ(OptionsDialogModel(session.Settings()).EditText(0), "M\xC3\x9CLLER & S\xC3\x96HNE");
}

TEST_F(OptionsDialog, TheEditsKeepTheirLimits) {
  // With the slash the folder has 300 characters, more than the 255 that can normally be typed.
  // The limit of this edit rises to the length it was given, so opening the dialog does not cut
  // the path.
  session.Settings().readoutFolder = "/" + std::string(299, 'a');
  OptionsDialogModel model(session.Settings());
  model.SetEditText(1, std::string(40, 'X'));
  EXPECT_EQ(model.EditText(1), std::string(27, 'X'));
  // The literal is split before "BIER" because B is a hex digit and would otherwise become part of
  // the escape in front of it.
  model.SetEditText(2,
                    "\xE4\xB8\xAD"
                    "\xE2\x82\xAC"
                    "BIER");  // a character without a PC form is dropped
  EXPECT_EQ(model.EditText(2),
            "\xE2\x82\xAC"
            "BIER");
  EXPECT_EQ(model.EditText(kFolderEdit).size(), 300u) << "a longer folder from the file is kept whole";
  EXPECT_EQ(model.EditLimit(kFolderEdit), 300u);
  // The folder is cleared before the next model is built, so that its edit has the usual limit of
  // 255 again.
  session.Settings().readoutFolder.clear();
  OptionsDialogModel typed(session.Settings());
  typed.SetEditText(kFolderEdit, std::string(300, 'b'));
  EXPECT_EQ(typed.EditText(kFolderEdit), std::string(255, 'b'));
  typed.SetEditText(kFolderEdit, "");
  ASSERT_EQ(typed.Accept(session, settingsPath()), 0);
  // An empty folder is accepted and becomes the current directory, again with a closing slash.
  EXPECT_EQ(session.Settings().readoutFolder, "./");
}

TEST_F(OptionsDialog, CancelLeavesTheFileAndRestoreSurvivesOk) {
  // The first line ends with a bare LF and the others with CR LF; reading has to take both. The
  // mixture also shows whether a cancelled dialog rewrote the file, as Accept writes CR LF
  // throughout.
  const std::string written = "RESTAURIEREN=JA\nZENTRIEREN=JA\r\nVERM_TEXT_1=WIRT\r\n";
  folder.Write("ferlidanti.ini", written);
  ASSERT_TRUE(session.ReadSettings(settingsPath()));
  // A copy, not a reference, so that a change made by the cancelled model would show in the
  // comparison.
  const ProgramSettings read = session.Settings();
  {
    OptionsDialogModel cancelled(session.Settings());
    cancelled.SetRadio(0, kRadioNo);
    cancelled.SetEditText(0, "ANDERS");
  }  // "Abbrechen": the model goes, nothing is written
  EXPECT_EQ(folder.Read("ferlidanti.ini"), written);
  EXPECT_EQ(session.Settings(), read);

  ASSERT_EQ(OptionsDialogModel(session.Settings()).Accept(session, settingsPath()), 0);
  // OK rewrites the file without the RESTAURIEREN line, so the option is gone from the file but
  // stays set in the session and the process.
  EXPECT_EQ(folder.Read("ferlidanti.ini").find("RESTAURIEREN"), std::string::npos);
  EXPECT_TRUE(RestoreJournalOption()) << "in force for the whole run";
  EXPECT_TRUE(session.Settings().restoreJournal);
}

}  // namespace
}  // namespace ferli
