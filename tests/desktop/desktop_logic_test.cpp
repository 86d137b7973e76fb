// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's logic without its window: keyboard codes, the panel's
// layout, the command line and the "Datei" menu with its save question.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "child_process.h"
#include "desktop_command_line.h"
#include "device_group.h"
#include "festival_readouts.h"
#include "file_menu.h"
#include "function_dispatcher.h"
#include "key_buttons.h"
#include "panel_layout.h"
#include "panel_preferences.h"
#include "recording_panel.h"
#include "register_image.h"
#include "scratch_folder.h"
#include "serial_devices.h"
#include "single_instance.h"
#include "transfer_engine.h"
#include "transfer_menu.h"
#include "transfer_meter.h"
#include "transfer_protocol.h"

namespace ferli {
namespace {

// The expected sizes pin the rounding as well as the scale: a product that falls between two
// pixels goes to the nearer one, as the key's top at zoom 2 does.
TEST(PanelLayoutTest, DialogUnitsBecomePixelsAtTheZoom) {
  EXPECT_EQ(ToPixels(kPanelSize, 1.0).width, 522);
  EXPECT_EQ(ToPixels(kPanelSize, 1.0).height, 528);
  const PixelRect key = ToPixels(FindPanelControl(1000)->place, 2.0);
  EXPECT_EQ(key.x, 678);
  EXPECT_EQ(key.y, 101);  // 31 * 1.625 * 2 = 100.75
  EXPECT_EQ(key.width, 48);
}

TEST(PanelLayoutTest, KeysAndLabelsNeitherOverlapNorLeaveThePanel) {
  for (const double zoom : {1.0, 1.5, 2.0}) {
    const PixelRect panel = ToPixels(kPanelSize, zoom);
    std::vector<PixelRect> placed;
    // Each accepted control is compared with those accepted before it, so a pair is tested once
    // per zoom. Rectangles come out of ToPixels already rounded, which is why overlap is checked
    // again at 1.5, where two neighbours could round towards each other.
    for (const PanelControl& control : PanelControls()) {
      if (control.kind != PanelControlKind::KeyPicture && control.kind != PanelControlKind::ArticleLabel &&
          control.kind != PanelControlKind::DisplayLine) {
        continue;
      }
      const PixelRect r = ToPixels(control.place, zoom);
      // Right() and Bottom() may equal the panel's size: a control may end exactly at the edge,
      // but not one pixel beyond it.
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.Right() <= panel.width && r.Bottom() <= panel.height) << control.objectName;
      for (const PixelRect& other : placed) {
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis, so touching edges pass.
        const bool apart =
            r.Right() <= other.x || other.Right() <= r.x || r.Bottom() <= other.y || other.Bottom() <= r.y;
        EXPECT_TRUE(apart) << control.objectName << " at zoom " << zoom;
      }
      placed.push_back(r);
    }
    // The count of 82 guards the filter above. Without it a control that lost its kind would drop
    // out of the overlap check unnoticed. Adding a key, label or display line means changing this
    // sum.
    EXPECT_EQ(placed.size(), 50u + 30u + 2u);
  }
}

TEST(PanelLayoutTest, EveryKeyPictureHasItsKeyAndTheCaseFieldsHoldThem) {
  const CasePainting painting = CasePaintingAt(1.0);
  for (const KeyButton& key : kKeyButtons) {
    const PanelControl* control = FindPanelControl(key.id);
    ASSERT_NE(control, nullptr) << key.id;
    // The object name is tied to the id, as in "key1000" for id 1000, so renumbering a key has to
    // change both.
    EXPECT_EQ(control->objectName, "key" + std::to_string(key.id));
    const PixelRect r = ToPixels(control->place, 1.0);
    // Ids below 1060 belong on the article field and the others on the number field. The
    // comparison below is strict, so at least one pixel of the field shows around each key.
    const PixelRect& field = key.id < 1060 ? painting.articleKeyField : painting.numberKeyField;
    EXPECT_TRUE(r.x > field.x && r.Right() < field.Right() && r.y > field.y && r.Bottom() < field.Bottom()) << key.id;
  }
  // The number field ends left of the article field with at least one pixel between them.
  EXPECT_LT(painting.numberKeyField.Right(), painting.articleKeyField.x);
}

TEST(DesktopCommandLineTest, OptionsAndTheFile) {
  DesktopCommandLine line;
  std::string error;
  // The clock value is 29 February of a leap year, one second before midnight: a valid but extreme
  // date that the parser has to accept.
  ASSERT_TRUE(ParseDesktopCommandLine(
      {"--settings", "s.ini", "--clock", "2024-02-29T23:59:59", "--instance", "t1", "\"/tmp/a b.fer\""}, line, error));
  EXPECT_EQ(line.settingsFile, "s.ini");
  EXPECT_TRUE(line.clock.has_value());
  EXPECT_EQ(line.instance, "t1");
  EXPECT_EQ(line.file, "/tmp/a b.fer");  // one pair of quotes goes

  // One row for each way to fail: a day that February 2024 does not have, an option without its
  // value, an unknown option, and a second file.
  const std::vector<std::vector<std::string>> bad = {
      {"--clock", "2024-02-30T00:00:00"}, {"--settings"}, {"--frobnicate"}, {"a.fer", "b.fer"}};
  for (const auto& args : bad) {
    DesktopCommandLine ignored;
    EXPECT_FALSE(ParseDesktopCommandLine(args, ignored, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
  DesktopCommandLine dashed;
  // The bare "--" ends the options, so a name that starts with dashes is taken as the file and not
  // as a request for help.
  ASSERT_TRUE(ParseDesktopCommandLine({"--", "--help.fer"}, dashed, error));
  EXPECT_EQ(dashed.file, "--help.fer");
  EXPECT_FALSE(dashed.helpAsked);
}

TEST(FileDialogsTest, FiltersFollowTheSettings) {
  // With default settings the open filter lists all three kinds, while saving leaves out *.GOBD,
  // which a later test shows refused as a save target.
  ProgramSettings settings;
  EXPECT_EQ(OpenFilter(settings).description, "Ferlidanti Dateien *.fer; *.GOBD; *.tst");
  EXPECT_EQ(SaveAsFilter(settings).patterns, (std::vector<std::string>{"*.fer", "*.tst"}));
  settings.hideMacroFiles = true;
  EXPECT_EQ(OpenFilter(settings).patterns, (std::vector<std::string>{"*.fer", "*.GOBD"}));
  // The semicolon after a single pattern belongs to the expected text; it is not a separator
  // waiting for a second pattern.
  EXPECT_EQ(SaveAsFilter(settings).description, "Ferlidanti Dateien *.fer;");
  settings.hideProgrammingFiles = true;  // wins over hiding macros
  EXPECT_EQ(OpenFilter(settings).defaultSuffix, "tst");
  EXPECT_EQ(SaveAsFilter(settings).patterns, std::vector<std::string>{"*.tst"});
  // This filter takes no settings, so it still offers both kinds while the two hide flags are set.
  EXPECT_EQ(SaveQuestionFilter().description, "Ferlidanti Dateien *.fer; *.tst");
}

// Stands in for the file dialogs: it plays back a list of answers and counts how often each dialog
// was opened, so tests can check both the outcome and how often the user was bothered.
class ListedChooser : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const FileDialogFilter&, const std::string&) override {
    ++opens;
    // The hook runs before the answer is taken, while the calling command is still in the middle
    // of its work. That is the moment at which a nested command has to be turned away.
    if (whileOpen) whileOpen();
    return Next();
  }
  std::optional<std::string> ChooseFileToSave(const FileDialogFilter&, const std::string&,
                                              const std::string&) override {
    ++saves;
    return Next();
  }
  // Open and save dialogs draw from this one queue, so answers have to be listed in the order in
  // which the dialogs appear, whatever their kind. An empty optional is a Cancel.
  std::deque<std::optional<std::string>> answers;
  std::function<void()> whileOpen;  // runs while the dialog is open
  int opens = 0;
  int saves = 0;

 private:
  std::optional<std::string> Next() {
    // A dialog beyond the end of the list counts as cancelled. Tests that care about extra dialogs
    // therefore check the counters.
    if (answers.empty()) return std::nullopt;
    auto next = answers.front();
    answers.pop_front();
    return next;
  }
};

// Builds a file menu on a real session, a recording panel and a scratch folder that serves as the
// working folder.
class FileMenuTest : public ::testing::Test {
 protected:
  FileMenuTest() : session_(&panel_), files_(session_, panel_, chooser_, folder_.Folder().string()) {}

  // The order of these members matters: the session is built with the panel's address, and the
  // menu with the session, panel, chooser and folder. Members are built from top to bottom and
  // destroyed in reverse, so what the menu was given outlives it.
  test::ScratchFolder folder_;
  RecordingPanel panel_;
  RegisterSession session_;
  ListedChooser chooser_;
  FileMenu files_;
};

TEST_F(FileMenuTest, TheLoadResultSetsTitleAndSave) {
  // A *.fer file that does not exist gives result 2, and the title and the save item treat it as a
  // file to be written later. The title is the result, a space, the path and a closing space.
  EXPECT_EQ(files_.Start(folder_.Path("none.fer")), 2);
  EXPECT_EQ(files_.Title(), "2 " + folder_.Path("none.fer") + " ");
  EXPECT_TRUE(files_.SaveEnabled());
  // A faulty file (result 0) leaves "Speichern" as it was; a read-only
  // file (result 1) grays it.
  chooser_.answers = {folder_.Write("short.fer", "not a register")};
  files_.Open();
  EXPECT_EQ(files_.Title().substr(0, 2), "0 ");
  EXPECT_TRUE(files_.SaveEnabled());
  EXPECT_FALSE(SaveEnabledAfterLoad(1, true));
}

TEST_F(FileMenuTest, WithoutChangesNothingIsAsked) {
  // The change flag is set through a free function and not through the fixture, so a test that
  // depends on it sets it first.
  SetDataModified(false);
  EXPECT_EQ(files_.QuerySaveData(true), 0);
  EXPECT_TRUE(panel_.messageBoxes.empty());
  EXPECT_EQ(chooser_.saves, 0);
}

// With false as the argument one refused save is enough: the query returns 1, shows no second
// dialog and clears the change flag.
TEST_F(FileMenuTest, ASaveThatMayFailIsTriedOnce) {
  panel_.answerYes = true;
  SetDataModified(true);
  chooser_.answers = {folder_.Path("x.GOBD")};  // refused
  EXPECT_EQ(files_.QuerySaveData(false), 1);
  EXPECT_EQ(chooser_.saves, 1);
  EXPECT_FALSE(DataModified());
}

TEST_F(FileMenuTest, ASaveThatMustHappenIsAskedUntilItSucceeds) {
  panel_.answerYes = true;
  SetDataModified(true);
  // The three answers are a Cancel, a refused suffix and a good name. Neither of the first two
  // ends the query, so it takes three dialogs to come back with 0.
  chooser_.answers = {std::nullopt, folder_.Path("x.GOBD"), folder_.Path("good.fer")};
  // Yes to "Daten speichern?"; the quit question after the second Cancel
  // is not reached: the refused save and the good one come first.
  EXPECT_EQ(files_.QuerySaveData(true), 0);
  EXPECT_EQ(chooser_.saves, 3);
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("good.fer")));
  // A successful save also makes the chosen file the current one.
  EXPECT_EQ(files_.CurrentPath(), folder_.Path("good.fer"));
}

TEST_F(FileMenuTest, TheSecondCancelOffersToGoOnUnsaved) {
  panel_.answerYes = true;
  SetDataModified(true);
  chooser_.answers = {std::nullopt, std::nullopt};
  EXPECT_EQ(files_.QuerySaveData(true), 0);
  EXPECT_EQ(chooser_.saves, 2);
  // The list is compared whole: the save question comes once, before the first dialog, and is not
  // repeated between the two Cancels. Yes to the second question lets the query return 0 with
  // nothing saved.
  EXPECT_EQ(panel_.messageBoxes, (std::vector<std::string>{kSaveQuestion, kLeaveUnsavedQuestion}));
}

// No counts as a decision to drop the changes: the query returns 0 as after a save, without
// opening a dialog.
TEST_F(FileMenuTest, NoToTheQuestionClearsTheChangeFlag) {
  panel_.answerYes = false;
  SetDataModified(true);
  EXPECT_EQ(files_.QuerySaveData(true), 0);
  EXPECT_EQ(chooser_.saves, 0);
  EXPECT_FALSE(DataModified());
}

TEST_F(FileMenuTest, CloseRemovesThePrintFileOfTheWorkingFolder) {
  folder_.Write(kPrintFileName, "line\r\n");
  // With the flag clear no question can stop Close, so it gets as far as removing the print file.
  SetDataModified(false);
  files_.Close();
  EXPECT_FALSE(std::filesystem::exists(folder_.Path(kPrintFileName)));
}

// Closing a question's box with its X or Escape puts the decision off: the
// command stops before anything is saved, dropped or opened, and the data
// stays changed.
TEST_F(FileMenuTest, AQuestionClosedWithoutAnAnswerStopsTheCommandAndKeepsTheData) {
  // One command that is stopped at one of its questions. An empty answer is a box closed without a
  // choice; true is Yes.
  struct Row {
    const char* name;
    std::deque<std::optional<bool>> answers;  // the questions' answers in turn
    int cancelledSaves;                       // the save dialogs cancelled before the last question
    std::function<bool(FileMenu&)> command;   // false when it stopped
  };
  // The second row goes furthest: Yes to saving, then two cancelled save dialogs, which bring up
  // the question about going on unsaved, and that one is closed.
  const std::vector<Row> rows = {
      {"closing, at the save question", {std::nullopt}, 0, [](FileMenu& files) { return files.Close(); }},
      {"closing, when asked to go on unsaved", {true, std::nullopt}, 2, [](FileMenu& files) { return files.Close(); }},
      {"opening another file",
       {std::nullopt},
       0,
       [](FileMenu& files) {
         files.Open();
         // Nothing is taken from Open itself, so a changed path stands for a command that went
         // through.
         return files.CurrentPath() != kDefaultFilePath;
       }},
      {"a file from outside",
       {std::nullopt},
       0,
       [this](FileMenu& files) { return files.OpenPath(folder_.Write("other.fer", "x")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_.Write(kPrintFileName, "line\r\n");
    std::deque<std::optional<bool>> answers = row.answers;
    // The menu puts its questions through this hook here, because a Yes or No answer alone cannot
    // express a closed box. Each call uses up one listed answer, so a row needs as many answers as
    // its command asks questions.
    files_.askOrNotNow = [&answers](const std::string&) {
      const std::optional<bool> answer = answers.front();
      answers.pop_front();
      return answer;
    };
    // A fresh chooser resets the counters and drops leftover answers, so that the rows do not
    // affect each other.
    chooser_ = ListedChooser{};
    chooser_.answers.assign(static_cast<std::size_t>(row.cancelledSaves), std::nullopt);
    SetDataModified(true);
    EXPECT_FALSE(row.command(files_));
    // An answer left over would mean that the command stopped before reaching the question the row
    // is about.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(chooser_.saves, row.cancelledSaves);
    EXPECT_EQ(chooser_.opens, 0);
    EXPECT_TRUE(DataModified());
    EXPECT_EQ(files_.CurrentPath(), kDefaultFilePath);
    // Close removes this file when it goes through, so finding it here shows that Close stopped
    // before its clean-up.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path(kPrintFileName)));
  }
  // The rows leave the data marked as changed; clearing the flag keeps that from reaching whatever
  // runs next.
  SetDataModified(false);
}

// A readout under a name that is no UTF-8 loads by the name's bytes as any
// other; one that is missing cannot be opened and is never called damaged.
TEST_F(FileMenuTest, AReadoutLoadsByItsNamesBytesAndAMissingOneIsToldAsMissing) {
  // The byte E4 followed by a dot is not valid UTF-8, so any conversion of the name on the way to
  // the file or the title would show up below.
  const std::string raw = folder_.Write("kasse_\xe4.GOBD", test::Readout(test::Crepes()));
  EXPECT_EQ(files_.Start(raw), 1);
  EXPECT_EQ(files_.Title(), "1 " + raw + " ");
  EXPECT_TRUE(panel_.messages.empty());

  const std::string missing = folder_.Path("fehlt.GOBD");
  // A missing readout gives 0, unlike a missing *.fer file, which gives 2.
  EXPECT_EQ(files_.Start(missing), 0);
  // Two messages are expected, the sentence with the path and then the system's reason. The
  // literal is split after \xf6 because the following "ff" would otherwise be read as more
  // hexadecimal digits of the same escape.
  EXPECT_EQ(panel_.messages, (std::vector<std::string>{"Die Datei " + missing +
                                                           " kann nicht ge\xf6"
                                                           "ffnet werden.",
                                                       std::strerror(ENOENT)}));
}

// A file from a later start, a drop or the recent list: the save question
// first, no dialog; while another command of the menu waits for an answer
// nothing is opened inside it.
TEST_F(FileMenuTest, AFileFromOutsideOpensAfterTheQuestionAndNeverInsideAnotherCommand) {
  std::vector<std::string> used;
  files_.used = [&used](const std::string& path) { used.push_back(path); };
  panel_.answerYes = false;
  SetDataModified(true);
  // The file does not exist, yet OpenPath returns true: a new *.fer name counts as opened, with
  // result 2 in the title.
  EXPECT_TRUE(files_.OpenPath(folder_.Path("a.fer")));
  EXPECT_EQ(panel_.messageBoxes, std::vector<std::string>{kSaveQuestion});
  EXPECT_EQ(files_.Title(), "2 " + folder_.Path("a.fer") + " ");
  EXPECT_EQ(chooser_.opens, 0);

  // Starts as true so that the check after Open fails if the hook below does not run at all.
  bool openedInside = true;
  chooser_.whileOpen = [&] {
    EXPECT_TRUE(files_.Busy());
    openedInside = files_.OpenPath(folder_.Path("b.fer"));
  };
  chooser_.answers = {folder_.Path("c.fer")};
  files_.Open();
  EXPECT_FALSE(openedInside);
  EXPECT_FALSE(files_.Busy());
  EXPECT_EQ(files_.CurrentPath(), folder_.Path("c.fer"));
  // The refused b.fer must not be reported as used, while the two opened files are reported in
  // order.
  EXPECT_EQ(used, (std::vector<std::string>{folder_.Path("a.fer"), folder_.Path("c.fer")}));
}

TEST(SingleInstanceTest, TheLockGoesToOneHolderAndIsFreeOnceItIsGone) {
  test::ScratchFolder folder;
  const InstancePaths paths = PathsOfInstance(folder.Folder().string(), "anna", "");
  {
    const InstanceLock first(paths.lock);
    EXPECT_EQ(first.Taken(), InstanceLock::State::kHeld);
    // While the first lock lives, the second attempt has to report another holder and not a
    // failure. Both go at the end of this block, which is what frees the lock for the attempt
    // after it.
    const InstanceLock second(paths.lock);  // a lock of its own open file, as another process has
    EXPECT_EQ(second.Taken(), InstanceLock::State::kHeldByOther);
  }
  EXPECT_EQ(InstanceLock(paths.lock).Taken(), InstanceLock::State::kHeld);
  // The lock's folder does not exist, so no lock file can be made. This has to differ from a lock
  // held by someone else, and it carries an error number.
  const InstanceLock nowhere(folder.Path("missing/ferlidanti.lock"));
  EXPECT_EQ(nowhere.Taken(), InstanceLock::State::kUnavailable);
  EXPECT_NE(nowhere.Error(), 0);
}

// The lock and the socket lie only in a folder that no other user can
// enter or have made: a directory of this user with mode 0700.
TEST(SingleInstanceTest, TheFolderIsThisUsersOwnOrRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;  // on the folder's path
    bool accepted;
  };
  // Giving a folder to another user takes root's powers. Without them the last case leaves the
  // folder with its maker, and so expects it to be accepted.
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"missing: made with mode 0700", [](const std::string&) {}, true},
      {"this user's with mode 0700", [](const std::string& path) { ::mkdir(path.c_str(), 0700); }, true},
      {"open to the group and others",
       [](const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         ::chmod(path.c_str(), 0755);
       },
       false},
      {"writable by everyone, sticky",
       [](const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         ::chmod(path.c_str(), 01777);
       },
       false},
      {"a link to a folder of this user",
       [](const std::string& path) {
         ::mkdir((path + ".real").c_str(), 0700);
         // A failed ASSERT inside one of these lambdas leaves just the lambda; the loop still goes
         // on to check the folder.
         ASSERT_EQ(::symlink((path + ".real").c_str(), path.c_str()), 0);
       },
       false},
      {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, false},
      {"another user's with mode 0700",
       [root](const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         if (root) {
           ASSERT_EQ(::chown(path.c_str(), test::kNobody, test::kNoGroup), 0);
         }
       },
       !root},
  };
  for (const Case& c : cases) {
    // Each case gets a scratch folder of its own, because the cases all prepare the same name in
    // it.
    test::ScratchFolder scratch;
    const std::string path = scratch.Path("ferlidanti-1000");
    c.prepare(path);
    const InstanceFolder folder = CheckedInstanceFolder(path, true);
    // Exactly one of the two results is filled: a path when the folder is accepted, an error when
    // it is refused.
    EXPECT_EQ(folder.path.empty(), !c.accepted) << c.name << ": " << folder.error;
    EXPECT_EQ(folder.error.empty(), c.accepted) << c.name;
    if (c.accepted) {
      struct stat status {};
      // lstat does not follow links, so this looks at the entry itself. The mask 07777 includes
      // the sticky and set-id bits, so the mode has to be 0700 with nothing added.
      ASSERT_EQ(::lstat(path.c_str(), &status), 0) << c.name;
      EXPECT_EQ(status.st_mode & 07777, 0700u) << c.name;
    }
  }
}

// Without XDG_RUNTIME_DIR the folder is one of this user's own in TMPDIR.
TEST(SingleInstanceTest, WithoutARuntimeFolderTheUsersOwnFolderInTmpIsUsed) {
  test::ScratchFolder scratch;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because the pointer from getenv need not stay valid once the environment
  // is changed.
  const std::string kept = runtime != nullptr ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", scratch.Folder().c_str(), 1);
  const InstanceFolder folder = PrivateInstanceFolder();
  ::unsetenv("TMPDIR");
  if (runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  // The user id in the name keeps the folders of several users apart in a shared temporary folder.
  EXPECT_EQ(folder.path, scratch.Path("ferlidanti-" + std::to_string(::getuid())));
  EXPECT_TRUE(folder.error.empty()) << folder.error;
}

// A program on the socket of another user gets nothing, and gives nothing:
// both ends ask who is at the other.
TEST(SingleInstanceTest, OnlyAPeerOfThisUserIsTrusted) {
  test::ScratchFolder scratch;
  const std::string socketPath = scratch.Path("s");
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed, and the copy stops one byte short of the array, so the path stays
  // terminated even at full length.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::chmod(scratch.Folder().c_str(), 0755);  // another user reaches the socket
  ::chmod(socketPath.c_str(), 0777);
  ASSERT_EQ(::listen(server, 4), 0);
  // Runs in a child process and reports by number: 0 for a trusted server, 1 for a server that is
  // not this user's, 2 when no connection was made.
  const auto connectAndCheck = [&]() {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
    std::string error;
    const bool trusted = PeerIsThisUser(client, error);  // the client's look at the server
    ::close(client);
    return trusted ? 0 : 1;
  };
  const auto acceptAndCheck = [&] {
    const int accepted = ::accept(server, nullptr, nullptr);
    std::string error;
    const bool trusted = PeerIsThisUser(accepted, error);  // the server's look at the client
    ::close(accepted);
    return trusted;
  };
  // Each connection that was made waits in the backlog for its accept.
  ASSERT_EQ(test::InChild(false, connectAndCheck), 0);
  EXPECT_TRUE(acceptAndCheck());
  // Only root can start a child as someone else, so the refusal is tested just in that case.
  if (test::CanRunUnprivileged() && ::geteuid() == 0) {
    // The expected 1, and not 2, shows that the other user did reach the socket and that the
    // identity check turned the server down.
    ASSERT_EQ(test::InChild(true, connectAndCheck), 1);
    EXPECT_FALSE(acceptAndCheck());
  }
  std::string error;
  // A descriptor that cannot be asked counts as not trusted and still yields an error text.
  EXPECT_FALSE(PeerIsThisUser(-1, error));
  EXPECT_FALSE(error.empty());
  ::close(server);
}

TEST(SingleInstanceTest, PathsNameProgramUserAndInstance) {
  EXPECT_EQ(PathsOfInstance("/run/user/1000", "anna", "").lock, "/run/user/1000/ferlidanti-anna.lock");
  // A trailing slash on the folder is not doubled, and an instance name is added after a dash;
  // with an empty one, as above, the dash goes too.
  EXPECT_EQ(PathsOfInstance("/run/user/1000/", "anna", "t1").server, "/run/user/1000/ferlidanti-anna-t1.socket");
  // A name never leaves the folder.
  EXPECT_EQ(PathsOfInstance("/tmp", "a b", "../x/y").lock, "/tmp/ferlidanti-a_b-.._x_y.lock");
}

TEST(SingleInstanceTest, RequestsArriveWholeHoweverTheBytesAreSplit) {
  // The second path holds a line break and UTF-8 bytes, so neither may be mistaken for the end of
  // a request.
  const std::vector<InstanceRequest> sent = {
      {InstanceRequest::Kind::kRaise, {}},
      {InstanceRequest::Kind::kOpen, "/home/anna/Kasse 1/m\xC3\xA4rz\n.fer"},
      {InstanceRequest::Kind::kOpen, "/x.GOBD"},
  };
  std::string bytes;
  for (const InstanceRequest& request : sent) bytes += EncodeRequest(request);
  // Pieces of one byte cut every request at each possible place, pieces of seven cut across the
  // borders between requests, and the last size delivers all three at once.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, bytes.size()}) {
    RequestReader reader;
    std::vector<InstanceRequest> received;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      // Take returns the requests that this piece completed, which can be none or several; the
      // unfinished rest waits in the reader for the next piece.
      for (const InstanceRequest& request : reader.Take(std::string_view(bytes).substr(at, piece))) {
        received.push_back(request);
      }
    }
    ASSERT_EQ(received.size(), sent.size()) << "pieces of " << piece;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(received[i].kind, sent[i].kind);
      EXPECT_EQ(received[i].path, sent[i].path);
    }
    EXPECT_FALSE(reader.Bad());
  }
}

TEST(SingleInstanceTest, BadBytesEndTheConnection) {
  // An unknown word, an open without a path, a raise with something after it, and a request over
  // the limit that has no end. The explicit lengths keep the closing zero byte, at which a plain
  // literal would be cut off.
  const std::vector<std::string> bad = {
      std::string("quit\0", 5),
      std::string("open \0", 6),
      std::string("raise now\0", 10),
      std::string(RequestReader::kLongestRequest + 1, 'o'),
  };
  for (const std::string& bytes : bad) {
    RequestReader reader;
    EXPECT_TRUE(reader.Take(bytes).empty());
    EXPECT_TRUE(reader.Bad());
    // The state is final: even a well-formed request is ignored after bad bytes.
    EXPECT_TRUE(reader.Take(EncodeRequest({})).empty());  // nothing more is taken
  }
}

// The running program's socket and a later start's hand-over: a request
// served in time is answered and taken; one the program reads only after
// the start gave up is withdrawn; where nothing listens the start waits its
// time and says so.
TEST(SingleInstanceTest, AHandOverIsTakenOnlyWhileTheStartWaits) {
  test::ScratchFolder scratch;
  const InstancePaths paths = PathsOfInstance(scratch.Folder().string(), "anna", "");
  std::string error;
  EXPECT_EQ(HandOverRequest(paths, {}, 120, error), HandOverResult::kNoAnswer);
  EXPECT_NE(error.find("does not answer on " + paths.server), std::string::npos) << error;

  // An ordinary file now occupies the socket's path, where a plain bind would fail. Listening has
  // to replace it, and the checks below confirm a socket that only its owner can use.
  std::ofstream(paths.server) << "left by a program that ended";
  const int listening = ListenOnInstanceSocket(paths.server, error);
  ASSERT_GE(listening, 0) << error;
  struct stat status {};
  ASSERT_EQ(::stat(paths.server.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const InstanceRequest open{InstanceRequest::Kind::kOpen, "/home/anna/kasse.fer"};
  for (const bool servedInTime : {true, false}) {
    // Starts with a value that neither round expects, so a result that was not written shows up as
    // a failure.
    HandOverResult result = HandOverResult::kNotThisUser;
    std::string said;
    // The thread writes result and said by reference, so it has to be joined before either is
    // read. The wait is 5000 when served and 150 when the start is meant to give up first.
    std::thread later([&] { result = HandOverRequest(paths, open, servedInTime ? 5000 : 150, said); });
    pollfd knock{listening, POLLIN, 0};
    // Waits until the connection is in the backlog, so the accept below does not hang if the
    // thread fails to connect.
    ASSERT_EQ(::poll(&knock, 1, 5000), 1);
    InstanceConnection connection(::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    ASSERT_GE(connection.Fd(), 0);
    // Joining before reading makes the order certain: the start has given up and withdrawn its
    // request before this side looks at the connection.
    if (!servedInTime) later.join();  // this program is busy meanwhile
    pollfd sent{connection.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&sent, 1, 5000), 1);
    // In the served round this has to come before the join, because the thread is still waiting
    // for the answer that Serve gives.
    const std::vector<InstanceRequest> requests = connection.Serve();
    if (servedInTime) later.join();
    EXPECT_EQ(result, servedInTime ? HandOverResult::kTaken : HandOverResult::kNoAnswer);
    ASSERT_EQ(requests.size(), servedInTime ? 1u : 0u);
    if (servedInTime) {
      EXPECT_EQ(requests[0].path, open.path);
    } else {
      EXPECT_NE(said.find("withdrawn"), std::string::npos) << said;
    }
    EXPECT_EQ(connection.Done(), !servedInTime);
  }
  ::close(listening);
}

TEST(PanelPreferencesTest, RecentFilesKeepTheNewestFirstAndEachOnce) {
  // A repeated path in the starting list keeps its first place, so the later "/a.fer" is dropped.
  RecentFiles recent({"/a.fer", "/b.fer", "/a.fer"});
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/a.fer", "/b.fer"}));
  recent.Add("/b.fer");
  EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/b.fer", "/a.fer"}));
  // Twenty additions push past the limit; the list is cut to kMostKept and the last one added,
  // "/19.fer", stands first.
  for (int i = 0; i < 20; ++i) recent.Add("/" + std::to_string(i) + ".fer");
  EXPECT_EQ(recent.Paths().size(), RecentFiles::kMostKept);
  EXPECT_EQ(recent.Paths().front(), "/19.fer");
  recent.Remove("/19.fer");
  // An empty path is not added, so after the removal "/18.fer" has moved up to the front.
  recent.Add("");
  EXPECT_EQ(recent.Paths().front(), "/18.fer");
}

TEST(PanelPreferencesTest, ZoomStepsAndTheFilesADropOpens) {
  EXPECT_EQ(NextZoom(1.0, +1), 1.5);
  EXPECT_EQ(NextZoom(2.0, +1), 2.0);
  EXPECT_EQ(NextZoom(1.5, -1), 1.0);
  EXPECT_EQ(NextZoom(1.0, -1), 1.0);
  // 1.2 is not one of the steps, so going up leads to the next larger one. KnownZoom instead turns
  // a value it does not know, such as 7.0, into 1.0.
  EXPECT_EQ(NextZoom(1.2, +1), 1.5);
  EXPECT_EQ(KnownZoom(1.5), 1.5);
  EXPECT_EQ(KnownZoom(7.0), 1.0);
  for (const char* path : {"/k/m.fer", "m.FER", "/k/x.GOBD", "a.tst", "/k/A.TST"})
    EXPECT_TRUE(OpensOnDrop(path)) << path;
  // Refused are other suffixes, a name that is nothing but a suffix, a suffix that belongs to a
  // folder, and the empty path. Lower-case gobd is refused too, although fer and tst are accepted
  // in either case.
  for (const char* path : {"/k/m.csv", "/k/.fer", "x.gobd", "/k/fer", "/a.fer/b.txt", ""}) {
    EXPECT_FALSE(OpensOnDrop(path)) << path;
  }
}

// A /dev tree as a machine with an FTDI adapter, a modem-class adapter and
// two built-in lines (one with a UART behind it) shows it.
TEST(SerialDevicesTest, ByIdNamesComeFirstEachTtyOnceAndOnlyBuiltInLinesThatAnswer) {
  test::ScratchFolder root;
  namespace fs = std::filesystem;
  fs::create_directories(root.Folder() / "dev/serial/by-id");
  // The last three names only resemble serial lines: one lacks its number, one is a console and
  // one has letters where the number belongs. None of them may be listed.
  for (const char* tty : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS", "tty0", "ttySX"}) {
    root.Write(std::string("dev/") + tty, "");
  }
  fs::create_symlink("../../ttyUSB10", root.Folder() / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10-if00-port0");
  // The type file decides about built-in lines: ttyS0 with 4 is listed and ttyS1 with 0 is left
  // out. The line break has to be tolerated when the number is read.
  for (const auto& [tty, type] : {std::pair{"ttyS0", "4\n"}, std::pair{"ttyS1", "0\n"}}) {
    fs::create_directories(root.Folder() / "sys/class/tty" / tty);
    root.Write(std::string("sys/class/tty/") + tty + "/type", type);
  }
  const std::string dev = root.Path("dev/");
  std::vector<std::string> paths;
  for (const SerialDevice& device : ListSerialDevices(root.Folder().string())) paths.push_back(device.path);
  // ttyUSB10 is missing under its plain name because the by-id link already stands for it. The
  // others follow as ACM, USB and built-in lines.
  EXPECT_EQ(paths, (std::vector<std::string>{dev + "serial/by-id/usb-FTDI_FT232R_USB_UART_A10-if00-port0",
                                             dev + "ttyACM0", dev + "ttyUSB0", dev + "ttyUSB2", dev + "ttyS0"}));
  const SerialDevice first = ListSerialDevices(root.Folder().string()).front();
  // For a by-id entry path is the link and device the tty it leads to, so the two differ here.
  EXPECT_EQ(first.device, dev + "ttyUSB10");
  EXPECT_EQ(first.name, "usb-FTDI_FT232R_USB_UART_A10-if00-port0");
  EXPECT_TRUE(ListSerialDevices(root.Path("nothing-here")).empty());
}

// A line of the group that may use it, seen by a user outside that group.
TEST(SerialDevicesTest, ALineOfAnotherGroupNamesTheGroupAndHowToJoinIt) {
  if (!test::CanRunUnprivileged()) GTEST_SKIP() << "no user without root's powers";
  test::ScratchFolder root;
  std::filesystem::create_directories(root.Folder() / "dev");
  const std::string line = root.Write("dev/ttyUSB0", "");
  ASSERT_EQ(::chmod(line.c_str(), 0660), 0);
  ASSERT_EQ(::chown(line.c_str(), 0, 0), 0);
  ::chmod(root.Folder().c_str(), 0755);
  ::chmod(root.Path("dev").c_str(), 0755);
  // The child cannot fill this process's variables, so what it sees is gathered into one text and
  // compared as a whole.
  const auto seen = test::TextFromUnprivilegedChild([&] {
    std::string text;
    for (const SerialDevice& device : ListSerialDevices(root.Folder().string())) {
      text += device.device + (device.accessible ? " ja " : " nein ") + device.group + "\n";
    }
    for (const std::string& hint : PermissionHint(line)) text += hint + "\n";
    return text;
  });
  ASSERT_TRUE(seen.has_value());
  // The group's name is looked up here and not written out, since the name of group 0 depends on
  // the system.
  const std::string group = OwningGroup(line).value_or("?");
  EXPECT_EQ(*seen, line + " nein " + group + "\n" + "Kein Zugriff auf " + line +
                       ": das Ger\xE4t geh\xF6rt der Gruppe \"" + group + "\".\n" +
                       "Aufnehmen in die Gruppe mit: sudo usermod -aG " + group + " $USER\n" +
                       "und danach ab- und wieder anmelden.\n");
  // A line that does not exist yields no hint, as joining a group would not help there.
  EXPECT_TRUE(PermissionHint(root.Path("dev/none")).empty());
}

// Adds the serial link and the transfer menu to the file menu's fixture, so that save questions
// and transfers run against the same session and chooser.
class TransferMenuTest : public FileMenuTest {
 protected:
  TransferMenuTest()
      : link_(session_), transfers_(session_, link_, panel_, files_, chooser_, [this](unsigned n) {
          // Each port number is noted before it is passed on, which lets a test tell a port that
          // failed to open from one that was not tried.
          ports_.push_back(n);
          return link_.ChooseComPort(n, [] {});
        }) {}
  // The port is closed while the link, the session and the panel still exist; the base class's
  // members go after this destructor.
  ~TransferMenuTest() override { link_.ClosePort(); }

  // The link and the list of ports come before the menu, which holds a reference to the one and a
  // callback that writes to the other.
  RegisterLink link_;
  std::vector<unsigned> ports_;
  TransferMenu transfers_;
};

TEST_F(TransferMenuTest, UntilAPortIsOpenOnlyThePortCanBeChosen) {
  EXPECT_EQ(PortItemText(3, "/dev/ttyS2"), "COM&3\t/dev/ttyS2");
  EXPECT_TRUE(transfers_.PortMenuEnabled());
  EXPECT_FALSE(transfers_.TransfersEnabled());
  // The settings count from 0 and the ports from 1, so index 1 is the line behind port 2.
  session_.Settings().serialDevices[1] = folder_.Path("no-such-line");
  EXPECT_FALSE(transfers_.ChoosePort(2));
  EXPECT_EQ(ports_, std::vector<unsigned>{2});
  EXPECT_TRUE(transfers_.PortMenuEnabled());
  ASSERT_FALSE(panel_.messages.empty());
  EXPECT_EQ(panel_.messages.front(), "Die Initialisierung der Schnittstelle war nicht erfolg-");
  // Port 5 is turned down before the callback runs, so the list of tried ports stays as it was.
  EXPECT_FALSE(transfers_.ChoosePort(5));
  EXPECT_EQ(ports_, std::vector<unsigned>{2});
}

// The readout and the programming must save first; playing a macro may
// not start when its save failed.
TEST_F(TransferMenuTest, TheSaveQuestionsComeBeforeTheTransfers) {
  SetDataModified(true);
  panel_.answerYes = false;
  // No to the save question lets the readout go ahead. The menu only leaves a job and a start
  // request in the register image; no port is open in this test.
  transfers_.ReadOut();
  EXPECT_EQ(panel_.messageBoxes, std::vector<std::string>{kSaveQuestion});
  EXPECT_EQ(gImage.run.linkJob, kJobReadout);
  EXPECT_EQ(gImage.run.linkState, link_state::kStartRequested);

  SetDataModified(true);
  panel_.answerYes = true;
  chooser_.answers = {folder_.Path("prog.fer")};
  EXPECT_TRUE(transfers_.Program());
  // Programming saves prog.fer and then sends the macro beside it, whose name is the same path
  // with the suffix tst. That is why the meter and the job below are those of a macro.
  EXPECT_EQ(link_.MacroPath(), folder_.Path("prog.tst"));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("prog.fer")));
  EXPECT_EQ(transfers_.Meter().Kind(), TransferKind::kMacro);
  EXPECT_GT(transfers_.Meter().Total(), 0u);
  EXPECT_EQ(gImage.run.linkJob, kJobKeystrokes);

  SetDataModified(true);
  // The first answer cannot be saved because its folder is missing. The second is there for the
  // open dialog, so a command that wrongly went on would raise the count of opens.
  chooser_.answers = {folder_.Path("missing/x.fer"), folder_.Path("never.tst")};
  EXPECT_FALSE(transfers_.PlayMacro());
  EXPECT_EQ(chooser_.opens, 0);  // the failed save ends the command
  // Replaces the answer left over above with a Cancel, so SendMacro reaches its open dialog and
  // ends there.
  chooser_.answers = {std::nullopt};
  EXPECT_FALSE(transfers_.SendMacro());
  EXPECT_EQ(chooser_.opens, 1);
  EXPECT_EQ(MacroFilter().patterns, std::vector<std::string>{"*.tst"});
}

}  // namespace
}  // namespace ferli
