// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel driven through Qt's event path on the offscreen platform:
// clicks and typed keys against the console register, the start, the
// notice lists, the "Datei" menu with a file chooser that answers from a
// list, and pictures of the panel for a person to look at.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "article_table_grid.h"
#include "article_table_window.h"
#include "desktop_app.h"
#include "festival_readouts.h"
#include "first_paint_report.h"
#include "front_panel.h"
#include "function_dispatcher.h"
#include "instance_server.h"
#include "key_face_button.h"
#include "logo_picture.h"
#include "panel_test_helpers.h"
#include "pc_clock.h"
#include "programming_accessors.h"
#include "register_fixture.h"
#include "register_image.h"

namespace ferli {

namespace {

// The same text feeds SetPcClock in this process and --clock in the programs started below, so the
// panel and the console register work at the same time whenever the test runs.
constexpr const char* kClockText = "2024-05-01T10:00:00";

// Run picks the fields by kind: a click uses only id, a typed key only key, text and modifiers.
struct Step {
  enum Kind { Click, Type } kind;
  int id = 0;  // a key control for a click
  Qt::Key key = Qt::Key_unknown;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Step Click(int id) { return {Step::Click, id, Qt::Key_unknown, {}, Qt::NoModifier}; }
// Keys without a character, such as F2, leave text empty; the character of a typed key must be
// given here, because it is sent on as it stands and not derived from key.
Step Type(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {Step::Type, 0, key, text, modifiers};
}

struct ConsoleResult {
  QStringList lastStepStrip;  // what the register printed at the last step
  QString line1, line2;
};

// `ferli keys --trace` on the same key codes, in an empty folder, started
// from the file load when one is given.
ConsoleResult RunConsole(const QString& keys, const QString& load = {}) {
  QTemporaryDir folder;
  QProcess ferli;
  ferli.setWorkingDirectory(folder.path());
  QStringList args{"--clock", kClockText, "keys", "--trace"};
  if (!load.isEmpty()) args << "--load" << load;
  ferli.start(QStringLiteral(FERLI_BINARY), args << keys);
  ferli.waitForFinished(30000);
  ConsoleResult result;
  for (const QString& line : QString::fromUtf8(ferli.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("K ")) result.lastStepStrip.clear();
    if (line.startsWith("P ")) result.lastStepStrip << line.mid(2);
    if (line.startsWith("D1 ")) result.line1 = line.mid(3);
    if (line.startsWith("D2 ")) result.line2 = line.mid(3);
  }
  return result;
}

// The desktop program started as a process of its own, its single instance
// in folder.
struct DesktopProcess {
  // Returns once the process has started, which is earlier than the moment its instance can be
  // reached; a test that needs the instance has to wait for it.
  DesktopProcess(const QString& folder, const QString& instance, const QStringList& args,
                 const QString& workingFolder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Puts the instance's socket under folder, where the tests look for it with PathsOfInstance on
    // the same folder.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    // A platform already chosen in the environment wins, so a run can also be made on a real
    // display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process.setProcessEnvironment(environment);
    // A relative file name among args counts from this folder, which is why a test can set it
    // apart from the folder of the instance.
    process.setWorkingDirectory(workingFolder.isEmpty() ? folder : workingFolder);
    process.start(
        QStringLiteral(FERLIDANTI_BINARY),
        QStringList{"--clock", kClockText, "--settings", folder + "/ferlidanti.ini", "--instance", instance} + args);
    process.waitForStarted();
  }
  // Kills what still runs and waits for its end, so that a failed check, which leaves the test
  // early, does not leave a program behind.
  ~DesktopProcess() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  DesktopProcess(const DesktopProcess&) = delete;
  DesktopProcess& operator=(const DesktopProcess&) = delete;

  // A process that is still starting counts as running too.
  bool Running() const { return process.state() != QProcess::NotRunning; }

  QProcess process;
};

// The instance name of one test, so that tests and runs side by side never
// meet.
QString UniqueInstance() {
  // The process id keeps runs side by side apart, the counter the tests within one run:
  // "test-4711-1", then "test-4711-2".
  static int count = 0;
  return QStringLiteral("test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

// Takes the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public Q_SLOTS:
  void Catch(const QUrl& url) { urls << url; }
};

// Opens a pipe for writing once someone reads it, from a second's wait on,
// and closes it at once: a reader that blocked on the pipe goes on.
class PipeWriter {
 public:
  explicit PipeWriter(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] {
      for (int tries = 0; !stop_; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (tries < 10) continue;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          wrote_ = true;
          ::close(fd);
        }
      }
    });
  }
  ~PipeWriter() {
    stop_ = true;
    thread_.join();
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  bool Wrote() const { return wrote_; }

 private:
  std::string path_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> wrote_ = false;
  std::thread thread_;
};

// A pseudo-terminal in raw mode: the window's port opens name, the test
// plays the register on master (non-blocking).
struct RawPty {
  int master = -1;
  int slave = -1;
  char name[128] = "";
  RawPty() {
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~RawPty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  RawPty(const RawPty&) = delete;
  RawPty& operator=(const RawPty&) = delete;
};

}  // namespace

class FrontPanelTest : public QObject {
  Q_OBJECT

 private:
  // A panel started in the test's folder, empty but for what the test put
  // there.
  std::unique_ptr<FrontPanel> StartPanel(const std::string& file = kDefaultFilePath) {
    // The chooser is replaced by a fresh one here, so its answers have to be set after this call;
    // any set before are lost.
    return StartPanelIn(*folder_, chooser_, file);
  }

  static QString Display(FrontPanel& panel, const char* name) {
    // The name must be one the panel has, since findChild gives null for an unknown one and the
    // result is used at once.
    return panel.findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  static QListWidget* List(FrontPanel& panel, const char* name) {
    return panel.findChild<QListWidget*>(QString::fromLatin1(name));
  }
  static QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  static void Run(FrontPanel& panel, const Step& step) {
    if (step.kind == Step::Click) {
      // Buttons are found by control number: Click(1070) presses the button named "key1070".
      QTest::mouseClick(panel.findChild<QAbstractButton*>(QStringLiteral("key%1").arg(step.id)), Qt::LeftButton);
    } else {
      // The event goes straight to the central widget, so the window need not be active for it.
      // Click sends both the press and the release.
      QTest::sendKeyEvent(QTest::Click, panel.centralWidget(), step.key, step.text, step.modifiers);
    }
  }
  std::string Path(const char* name) const { return (folder_->path() + '/' + name).toStdString(); }

  // Replacing it in init deletes the former folder with all its files.
  std::unique_ptr<QTemporaryDir> folder_;
  // Panels get a pointer to this member, so it must outlive them; as a member it outlasts the
  // panels that are locals of a test.
  ListedFileChooser chooser_;

 private Q_SLOTS:
  void initTestCase() {
    // The result of ParseClock is used without a check, so kClockText must stay a text it can
    // read.
    SetPcClock([] { return *ParseClock(kClockText); });
  }
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    // The default file goes by its bare name, as the title "2 ferli_m.fer " shows, so the working
    // folder must be the test's own.
    QDir::setCurrent(folder_->path());
  }

  void startsInAnEmptyFolderWithSaveEnabled() {
    auto panel = StartPanel();
    // The title is a result number, the file name and a closing space. These tests expect 2 after
    // a load, 1 for a file that is read-only and 0 after a save.
    QCOMPARE(panel->windowTitle(), QStringLiteral("2 ferli_m.fer "));
    QVERIFY(panel->findChild<QAction*>("action40002")->isEnabled());
    // With no keys the console register only starts, which gives the displays of a register nobody
    // has touched.
    const ConsoleResult console = RunConsole("");
    QCOMPARE(Display(*panel, "display1"), console.line1);
    QCOMPARE(Display(*panel, "display2"), console.line2);
  }

  // The settings' notice is read before the first load empties the message
  // list; it shows once the panel is up. While it shows the key labels stay
  // as they are; a key hides it and the labels follow again.
  void theSettingsNoticeShowsAfterStartAndKeepsTheLabelsUntilAKey() {
    std::ofstream(Path("ferlidanti.ini")) << "VERM_TEXT_1=Gasthof \xE4\xB8\xAD\n";
    auto panel = StartPanel();
    QListWidget* messages = List(*panel, "messageList");
    QVERIFY(messages->isVisible());
    QCOMPARE(Lines(messages), (QStringList{"In VERM_TEXT_1 wurden Zeichen weggelassen, die die Kasse",
                                           "nicht darstellen kann: U+4E2D"}));
    test::ProgramArticle(0, {.key = 0, .name = "SEKT", .prices = {450, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    SetDataPresent();
    panel->Session().RefreshArticleLabels();
    auto* label = panel->findChild<QLabel*>("label1030");
    QCOMPARE(label->text(), QString());
    QTest::mouseClick(panel->findChild<QAbstractButton*>("key1070"), Qt::LeftButton);
    QVERIFY(!messages->isVisible());
    QCOMPARE(messages->count(), 0);
    panel->Session().RefreshArticleLabels();
    QCOMPARE(label->text(), QStringLiteral("SEKT"));
  }

  void aReadOnlyFileStartsWithResult1AndSaveGrayed() {
    std::ofstream(Path("nur.fer")) << std::string(65536, '\0');
    std::filesystem::permissions(Path("nur.fer"), std::filesystem::perms::owner_read);
    // Permission bits do not hold back a user such as root, for whom the file would still be
    // writable and the result another one. Opening to append tests this without changing the
    // content.
    if (std::ofstream(Path("nur.fer"), std::ios::app)) QSKIP("this user may write read-only files");
    auto panel = StartPanel(Path("nur.fer"));
    QCOMPARE(panel->windowTitle(), QString::fromStdString("1 " + Path("nur.fer") + " "));
    QVERIFY(!panel->findChild<QAction*>("action40002")->isEnabled());
  }

  // Qt's own dialogs speak German, whatever the system's language, where
  // Qt's German translation is installed (the package depends on it).
  void qtsFileDialogsSpeakGerman() {
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
      QSKIP("Qt's German translation is not installed");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator german;
    QVERIFY(DesktopApp::InstallQtGerman(german));
    QFileDialog dialog(nullptr, QString(), folder_->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
    const QString fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
    QCoreApplication::removeTranslator(&german);
    QLocale::setDefault(QLocale::system());
    QCOMPARE(lookIn, QStringLiteral("Suchen in:"));
    QCOMPARE(fileName, QStringLiteral("Datei&name:"));
  }

  // Qt's own file dialog once, as the program shows it.
  void theRealOpenDialogOpensTheChosenFile() {
    auto seed = StartPanel();
    QCOMPARE(seed->Session().SaveFile(Path("echt.fer")), 0);
    seed.reset();
    const std::string preferences = (folder_->path() + "/panel.ini").toStdString();
    FrontPanel panel({folder_->path().toStdString(), Path("ferlidanti.ini"), nullptr, preferences});
    panel.Start(kDefaultFilePath);
    panel.show();
    QString offered;
    QTimer::singleShot(0, [this, &offered] {
      std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
          QTimer::singleShot(10, answer);
          return;
        }
        offered = dialog->nameFilters().join(';');
        dialog->selectFile(QString::fromStdString(Path("echt.fer")));
        QMetaObject::invokeMethod(dialog, "accept");
      };
      answer();
    });
    panel.findChild<QAction*>("action40001")->trigger();
    QCOMPARE(offered, QStringLiteral("Ferlidanti Dateien *.fer; *.GOBD; *.tst (*.fer *.GOBD *.tst)"));
    QCOMPARE(panel.windowTitle(), QString::fromStdString("2 " + Path("echt.fer") + " "));
  }

  // Each row: what is clicked and typed on the panel, and the same keys as
  // PC key codes for the console register.
  void clicksAndTypedKeysDoWhatTheConsoleRegisterDoes() {
    struct Row {
      const char* name;
      std::vector<Step> steps;
      const char* consoleKeys;
    };
    // Clicked number keys have the PC scan code in the high byte and the character in the low one:
    // 1070 gives 0x4F31, with 0x31 for "1". The same digit typed comes as plain 0x31, and F2 as
    // 0x3C00 without a character. In the last row only the "2" has a code on the console side, so
    // the four keys after it must change nothing.
    const std::vector<Row> rows = {
        {"article keys clicked",
         {Click(1000), Click(1026), Click(1014), Click(1029), Click(1079)},
         "{P 0x1E41}{P 0x288E}{P 0x2C59}{P 0x3920}{P 0x1C0D}"},
        {"info typed as F2 prints the function list", {Type(Qt::Key_F2)}, "{P 0x3C00}"},
        {"function keys clicked", {Click(1060), Click(1061)}, "{P 0x3B00}{P 0x3C00}"},
        {"function number typed on the keypad, then Return",
         {Type(Qt::Key_Escape), Type(Qt::Key_2, "2", Qt::KeypadModifier), Type(Qt::Key_0, "0", Qt::KeypadModifier),
          Type(Qt::Key_2, "2", Qt::KeypadModifier), Type(Qt::Key_Return)},
         "{P 27}{P 0x32}{P 0x30}{P 0x32}{P 13}"},
        {"a number typed and dropped with Delete",
         {Type(Qt::Key_1, "1"), Type(Qt::Key_2, "2"), Type(Qt::Key_Comma, ","), Type(Qt::Key_5, "5"),
          Type(Qt::Key_Delete)},
         "{P 0x31}{P 0x32}{P 0x2C}{P 0x35}{P 0x5300}"},
        {"number keys clicked and Backspace",
         {Click(1070), Click(1075), Click(1073), Type(Qt::Key_Backspace)},
         "{P 0x4F31}{P 0x532C}{P 0x4C35}{P 8}"},
        {"umlauts typed and the price keys as F keys",
         {Type(Qt::Key_Adiaeresis, "ä"), Type(Qt::Key_Odiaeresis, "Ö"), Type(Qt::Key_Udiaeresis, "ü"),
          Type(Qt::Key_ssharp, "ß"), Type(Qt::Key_F4), Type(Qt::Key_F7), Type(Qt::Key_F3)},
         "{P 0xE4}{P 0xD6}{P 0xFC}{P 0xDF}{P 0x3E00}{P 0x4100}{P 0x3D00}"},
        {"letters and Space typed, Enter on the keypad",
         {Type(Qt::Key_A, "a"), Type(Qt::Key_Space, " "), Type(Qt::Key_Enter, "\r", Qt::KeypadModifier)},
         "{P 0x61}{P 0x20}{P 13}"},
        {"keys with Ctrl held and keys the register lacks feed nothing",
         {Type(Qt::Key_2, "2"), Type(Qt::Key_A, "\x01", Qt::ControlModifier), Type(Qt::Key_F8), Type(Qt::Key_Left),
          Type(Qt::Key_unknown, QString::fromUcs4(U"\u4E2D", 1))},
         "{P 0x32}"},
    };
    for (const Row& row : rows) {
      // Qt Test runs init once for the whole function; calling it here gives every row an empty
      // folder, so that no row starts on files left by the one before.
      init();
      auto panel = StartPanel();
      for (const Step& step : row.steps) Run(*panel, step);
      const ConsoleResult console = RunConsole(QString::fromLatin1(row.consoleKeys));
      // QVERIFY2 with the row's name instead of QCOMPARE, because otherwise a failure would not
      // tell which row it came from.
      QVERIFY2(Display(*panel, "display1") == console.line1, row.name);
      QVERIFY2(Display(*panel, "display2") == console.line2, row.name);
      // Only the paper of the last step is compared, so the panel must empty its strip at each key
      // just as the parser in RunConsole does.
      QVERIFY2(Lines(List(*panel, "stripList")) == console.lastStepStrip, row.name);
      QVERIFY2(List(*panel, "stripList")->isVisible() == !console.lastStepStrip.isEmpty(), row.name);
      QVERIFY2(panel->isVisible(), row.name);  // Return and Escape leave the window open
    }
  }

  // However a file comes in, the register is then as a start leaves it:
  // the first key after the load is a key of the sale, as in `ferli keys
  // --load`, and keys that come before the window's first tick count.
  void everyLoadLeavesTheRegisterReadyForItsFirstKey() {
    auto seed = StartPanel();
    test::ProgramArticle(0, {.key = 0, .name = "PILS", .prices = {350, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    const QTemporaryDir kept;  // outlives the folders of the rows
    const QString file = kept.path() + QStringLiteral("/fix.fer");
    const std::string path = file.toStdString();
    QCOMPARE(seed->Session().SaveFile(path), 0);
    seed.reset();
    const ConsoleResult console = RunConsole(QStringLiteral("AAe"), file);
    QCOMPARE(console.lastStepStrip.constFirst(), QStringLiteral("SUMME 7.00"));
    // The panel shows the printed lines as the console prints them but for
    // the commas of the voucher's frame: the total and the lines of both
    // vouchers tell a lost sale.
    const auto sameSale = [&console](FrontPanel& panel) {
      const QStringList shown = Lines(List(panel, "stripList"));
      return !shown.isEmpty() && shown.constFirst() == console.lastStepStrip.constFirst() &&
             shown.size() == console.lastStepStrip.size() && Display(panel, "display1") == console.line1;
    };
    struct Row {
      const char* name;
      std::function<void(FrontPanel&)> load;  // on a panel started on no file
    };
    const std::vector<Row> rows = {
        {"Öffnen",
         [this, path](FrontPanel& panel) {
           chooser_.answers.push_back(path);
           panel.findChild<QAction*>("action40001")->trigger();
         }},
        {"a dropped file",
         [file](FrontPanel& panel) {
           QMimeData data;
           data.setUrls({QUrl::fromLocalFile(file)});
           const QPoint centre = panel.rect().center();
           QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
           QApplication::sendEvent(&panel, &enter);
           QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
           QApplication::sendEvent(&panel, &dropped);
         }},
        {"a later start or the recent list", [file](FrontPanel& panel) { panel.OpenFromOutside(file); }},
    };
    for (const Row& row : rows) {
      init();
      auto panel = StartPanel();
      SetDataModified(false);  // the sale of the row before asks nothing
      row.load(*panel);
      QTRY_COMPARE(panel->windowTitle(), QStringLiteral("2 %1 ").arg(file));
      for (const int key : {1000, 1000, 1079}) Run(*panel, Click(key));
      QVERIFY2(sameSale(*panel), row.name);
    }
    // Started on the file, the keys come before the first tick.
    init();
    const std::string where = folder_->path().toStdString();
    FrontPanel panel({where, where + "/ferlidanti.ini", &chooser_, where + "/panel.ini"});
    panel.Start(path);
    panel.show();
    for (const int key : {1000, 1000, 1079}) Run(panel, Click(key));
    QVERIFY(sameSale(panel));
    QTest::qWait(200);  // the ticks that follow print nothing more
    QVERIFY(sameSale(panel));
    // The saved data is the console's, byte for byte (its counters too).
    QCOMPARE(panel.Session().SaveFile(Path("fenster.fer")), 0);
    QProcess ferli;
    ferli.start(QStringLiteral(FERLI_BINARY), {"--clock", kClockText, "keys", "--load", file, "--save",
                                               QString::fromStdString(Path("konsole.fer")), "AAe"});
    QVERIFY(ferli.waitForFinished(30000));
    QFile window(QString::fromStdString(Path("fenster.fer")));
    QFile consoleFile(QString::fromStdString(Path("konsole.fer")));
    QVERIFY(window.open(QIODevice::ReadOnly) && consoleFile.open(QIODevice::ReadOnly));
    QVERIFY(window.readAll() == consoleFile.readAll());
  }

  // A pipe, a device or a folder is never read, however the window is asked
  // to: the window refuses it with a message, keeps what it has open and
  // still answers its keys. (A pipe that is read all the same gets a
  // writer after a while, so that such a fault fails here, not hangs.)
  void whatIsNoRegularFileIsRefusedWithoutBlocking() {
    struct Row {
      const char* name;
      const char* file;                                          // in the test's folder: a pipe, but for the named
      std::function<void(FrontPanel&, const std::string&)> ask;  // on a panel started on no file
    };
    const auto open = [this](FrontPanel& panel, const std::string& path) {
      chooser_.answers.push_back(path);
      panel.findChild<QAction*>("action40001")->trigger();
    };
    const std::vector<Row> rows = {
        {"Öffnen", "pipe.fer", open},
        {"Öffnen of a macro linked to /dev/zero", "zero.tst", open},
        {"Öffnen of a folder", "ordner.fer", open},
        {"a later start, a drop or the recent list", "pipe.GOBD",
         [](FrontPanel& panel, const std::string& path) { panel.OpenFromOutside(QString::fromStdString(path)); }},
        {"Makro lesen", "pipe.tst",
         [this](FrontPanel& panel, const std::string& path) {
           chooser_.answers.push_back(path);
           panel.findChild<QAction*>("action40059")->trigger();
         }},
    };
    for (const Row& row : rows) {
      init();
      const std::string path = Path(row.file);
      if (QString::fromLatin1(row.file).startsWith("zero")) {
        std::filesystem::create_symlink("/dev/zero", path);
      } else if (QString::fromLatin1(row.file).startsWith("ordner")) {
        std::filesystem::create_directory(path);
      } else {
        QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
      }
      PipeWriter writer(path);
      auto panel = StartPanel();
      SetDataModified(false);
      QString said;
      AnswerNextMessageBox(QMessageBox::Ok, &said);
      row.ask(*panel, path);
      QTRY_VERIFY2(!said.isEmpty(), row.name);
      QVERIFY2(said.contains(QStringLiteral("keine gewöhnliche Datei")), qPrintable(row.name + (": " + said)));
      QVERIFY2(said.contains(QString::fromStdString(path)), row.name);
      QVERIFY2(panel->windowTitle() == QStringLiteral("2 ferli_m.fer "), row.name);
      Run(*panel, Click(1070));  // the window answers
      QVERIFY2(!writer.Wrote(), row.name);
    }
    // Started on a pipe, or with a pipe for its settings: the register
    // starts cleared, the notice says why.
    for (const char* file : {"start.fer", "ferlidanti.ini"}) {
      init();
      const std::string path = Path(file);
      QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
      PipeWriter writer(path);
      auto panel = StartPanel(QString::fromLatin1(file) == "start.fer" ? path : kDefaultFilePath);
      QVERIFY2(Lines(List(*panel, "messageList"))
                   .join(' ')
                   .contains(QString::fromStdString(path) + " ist keine gewöhnliche Datei"),
               file);
      QVERIFY2(List(*panel, "messageList")->isVisible(), file);
      QCOMPARE(panel->windowTitle(), QStringLiteral("2 ferli_m.fer "));
      QVERIFY2(!writer.Wrote(), file);
    }
  }

  void aKeyShowsItsPressedFaceUntilReleased() {
    auto panel = StartPanel();
    auto* key = panel->findChild<QAbstractButton*>("key1071");
    QCOMPARE(key->accessibleName(), QStringLiteral("0"));
    QCOMPARE(key->toolTip(), QStringLiteral("0 (PC-Taste: 0)"));
    // Press and release are sent apart, so that the checks between them see the key held down.
    QTest::mousePress(key, Qt::LeftButton);
    QVERIFY(key->isDown());
    // The digit is already on the display before the release: the register takes a key when it
    // goes down.
    QCOMPARE(Display(*panel, "display2"), RunConsole("{P 0x5230}").line2);
    QTest::mouseRelease(key, Qt::LeftButton);
    QVERIFY(!key->isDown());
  }

  // The largest step in any colour between two pictures of one size.
  static int LargestStep(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
      for (int x = 0; x < left.width(); ++x) {
        const QRgb l = left.pixel(x, y);
        const QRgb r = right.pixel(x, y);
        largest = std::max({largest, std::abs(qRed(l) - qRed(r)), std::abs(qGreen(l) - qGreen(r)),
                            std::abs(qBlue(l) - qBlue(r)), std::abs(qAlpha(l) - qAlpha(r))});
      }
    }
    return largest;
  }

  // The keys and the logo are painted ahead on another thread while the
  // panel starts; the first paint shows that picture, which is what the
  // control paints itself but for the last step of a colour on edges. A
  // control whose size changed before (a zoom) paints itself. With one
  // processor nothing is painted ahead.
  void picturesPaintedAheadShowWhatTheControlsPaint() {
    const bool ahead = QThread::idealThreadCount() > 1;
    for (const double zoom : {1.0, 1.5}) {
      FrontPanel panel({folder_->path().toStdString(), Path("ferlidanti.ini"), &chooser_, Path("panel.ini")});
      panel.Start(kDefaultFilePath);
      const bool zoomed = zoom != panel.Zoom();
      if (zoomed) panel.SetZoom(zoom);
      QList<QWidget*> controls;
      for (KeyFaceButton* key : panel.findChildren<KeyFaceButton*>()) {
        QCOMPARE(key->WaitsForPictureAhead(), ahead);
        controls << key;
      }
      QCOMPARE(controls.size(), 50);
      auto* logo = panel.findChild<LogoPicture*>(QStringLiteral("logo"));
      QCOMPARE(logo->WaitsForPictureAhead(), ahead);
      controls << logo;
      for (QWidget* control : controls) {
        const QImage first = control->grab().toImage();
        const QImage second = control->grab().toImage();
        QCOMPARE(first.size(), control->size());
        QCOMPARE(second.size(), first.size());
        QVERIFY2(LargestStep(first, second) <= (zoomed ? 0 : 2), qPrintable(control->objectName()));
      }
      for (KeyFaceButton* key : panel.findChildren<KeyFaceButton*>()) QVERIFY(!key->WaitsForPictureAhead());
      QVERIFY(!logo->WaitsForPictureAhead());
    }
  }

  // An operator with the price level that no longer exists: from the key
  // after the load on, every key empties the message list and shows the
  // correction notice again.
  void theCorrectionNoticeComesBackAtEveryKey() {
    auto panel = StartPanel();
    test::ProgramOperator(3, {.keyNumber = 4, .name = "ANNA", .priceLevel = 3});
    test::FinishProgramming();
    QCOMPARE(panel->Session().SaveFile(Path("level4.fer")), 0);
    panel = StartPanel(Path("level4.fer"));
    QTest::mouseClick(panel->findChild<QAbstractButton*>("key1070"), Qt::LeftButton);
    QListWidget* messages = List(*panel, "messageList");
    QVERIFY(!messages->isVisible());
    int noticeLines = 0;
    for (int press = 0; press < 3; ++press) {
      QTest::mouseClick(panel->findChild<QAbstractButton*>("key1074"), Qt::LeftButton);
      QVERIFY(messages->isVisible());
      QCOMPARE(messages->item(0)->text(), QStringLiteral("Hinweis zur Korrektur:"));
      if (press == 0) noticeLines = messages->count();
      QCOMPARE(messages->count(), noticeLines);
      QVERIFY(!List(*panel, "stripList")->isVisible());
    }
  }

  // Started on a faulty file, the notice lies over the printer strip and
  // the transfer list, as it does after Öffnen: the list on top where they
  // overlap is the message list, and so after a later key shows the strip.
  void theNoticeListLiesOverThePanelAlways() {
    std::ofstream(Path("bad.GOBD")) << std::string(4096, 'x');
    auto panel = StartPanel(Path("bad.GOBD"));
    QListWidget* messages = List(*panel, "messageList");
    auto topAt = [&panel, messages](QListWidget* below) {
      below->show();  // the overlap counts whether or not the list shows now
      const QPoint middle = messages->geometry().intersected(below->geometry()).center();
      return panel->centralWidget()->childAt(middle);
    };
    QVERIFY(messages->isVisible());
    QVERIFY(messages->item(0)->text().startsWith(QStringLiteral("Die Prüfsumme")));
    for (QListWidget* below : {List(*panel, "stripList"), List(*panel, "transferList")}) {
      QWidget* top = topAt(below);
      QVERIFY2(top == messages || top->parentWidget() == messages, qPrintable(below->objectName()));
    }
  }

  // Every box of the program speaks German whatever the system's language:
  // the panel's questions and notices and the table editor's question.
  void everyBoxHasGermanButtons() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Row {
      const char* name;
      std::function<void(FrontPanel&)> raise;  // opens the box
      QStringList buttons;
    };
    const std::vector<Row> rows = {
        {"the save question",
         [](FrontPanel& panel) {
           SetDataModified(true);
           panel.findChild<QAction*>("action40001")->trigger();
         },
         {"Ja", "Nein"}},
        {"a notice", [](FrontPanel& panel) { panel.ShowMessageBox("Schreiben nicht erfolgreich"); }, {"OK"}},
        {"the table editor's question",
         [](FrontPanel& panel) {
           panel.findChild<QAction*>("action40005")->trigger();
           auto* editor = panel.findChild<ArticleTableWindow*>();
           editor->Grid().setCurrentCell(2, 1);
           QTest::keyClick(&editor->Grid(), 'C');
           editor->close();
         },
         {"Ja", "Nein"}},
    };
    for (const Row& row : rows) {
      init();
      auto panel = StartPanel();
      QStringList buttons;
      QTimer::singleShot(0, [&buttons] {
        std::function<void()> look = [&] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box == nullptr) {
            QTimer::singleShot(10, look);
            return;
          }
          for (QAbstractButton* button : box->buttons()) {
            if (button->isVisible()) buttons << button->text();
          }
          box->button(box->buttons().size() > 1 ? QMessageBox::No : QMessageBox::Ok)->click();
        };
        look();
      });
      row.raise(*panel);
      QTRY_VERIFY2(!buttons.isEmpty(), row.name);
      buttons.sort();
      QStringList expected = row.buttons;
      expected.sort();
      QVERIFY2(buttons == expected, qPrintable(QStringLiteral("%1: %2").arg(row.name, buttons.join(','))));
    }
    SetDataModified(false);
    QLocale::setDefault(QLocale::system());
  }

  // A notice that ends in a long path shows it whole, on as many lines as
  // it takes inside the list, and a double click on it opens its folder,
  // as the button after a readout does.
  void aLongPathInANoticeCanBeReadAndOpened() {
    auto panel = StartPanel();
    const QString folder = folder_->path() + QStringLiteral("/Kassendaten des Gasthofs zur Linde/2024");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/ferli_tmp.GOBD");
    std::ofstream(file.toStdString()) << "x";
    QListWidget* messages = List(*panel, "messageList");
    panel->AddMessage("Keine Daten");
    panel->AddMessage("Die empfangenen Daten liegen in: " + file.toStdString());
    panel->ShowMessageList(true);
    QListWidgetItem* line = messages->item(1);
    QCOMPARE(line->text(), QStringLiteral("Die empfangenen Daten liegen in: ") + file);
    const QRect shown = messages->visualItemRect(line);
    const QFontMetrics metrics(messages->font());
    QVERIFY(metrics.horizontalAdvance(line->text()) > messages->viewport()->width());  // the case at hand
    QVERIFY(shown.right() <= messages->viewport()->width());
    QVERIFY(shown.height() >= 2 * metrics.height());
    QCOMPARE(messages->visualItemRect(messages->item(0)).height() < shown.height(), true);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Catch");
    QTest::mouseClick(messages->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
    QTest::mouseDClick(messages->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(line->toolTip().contains(file));
  }

  void articleLabelsShowTheNamesOnTheirKeys() {
    auto panel = StartPanel();
    test::ProgramArticle(0, {.key = 0, .name = "BIER & CO", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::ProgramArticle(1, {.key = 24, .name = "WASSER", .prices = {150, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    QCOMPARE(panel->Session().SaveFile(Path("articles.fer")), 0);
    panel = StartPanel(Path("articles.fer"));
    auto* first = panel->findChild<QLabel*>("label1030");
    QCOMPARE(first->text(), QStringLiteral("BIER & CO"));
    QCOMPARE(first->accessibleName(), QStringLiteral("BIER & CO"));
    QCOMPARE(panel->findChild<QLabel*>("label1044")->text(), QStringLiteral("WASSER"));  // key 24 is label 15
  }

  // A name longer than its key's box ends in "…" and shows whole as the
  // label's tooltip, at every size of the panel; a name that fits is shown
  // as it is.
  void longArticleNamesAreElidedWithTheWholeNameAsTooltip() {
    auto seed = StartPanel();
    test::ProgramArticle(
        0, {.key = 0, .name = "BR\xD6TCHEN MIT K\xC4SE", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::ProgramArticle(1, {.key = 1, .name = "TEE", .prices = {150, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    QCOMPARE(seed->Session().SaveFile(Path("lang.fer")), 0);
    seed.reset();
    auto panel = StartPanel(Path("lang.fer"));
    const QString whole = QStringLiteral("BRÖTCHEN MIT KÄSE");
    for (const double zoom : {1.0, 1.5, 2.0, 1.0}) {
      panel->SetZoom(zoom);
      auto* longName = panel->findChild<QLabel*>("label1030");
      QVERIFY(longName->text().endsWith(QChar(0x2026)));
      QVERIFY(whole.startsWith(longName->text().chopped(1)));
      QVERIFY(longName->fontMetrics().horizontalAdvance(longName->text()) <= longName->contentsRect().width());
      QCOMPARE(longName->toolTip(), whole);
      QCOMPARE(longName->accessibleName(), whole);
      auto* shortName = panel->findChild<QLabel*>("label1031");
      QCOMPARE(shortName->text(), QStringLiteral("TEE"));
      QCOMPARE(shortName->toolTip(), QString());
    }
  }

  void saveAsThenOpenGoThroughTheChooser() {
    auto panel = StartPanel();
    chooser_.answers = {Path("kasse.fer")};
    panel->findChild<QAction*>("action40003")->trigger();
    QVERIFY(std::filesystem::exists(Path("kasse.fer")));
    // Saving writes a .csv beside the .fer, with the same base name.
    QVERIFY(std::filesystem::exists(Path("kasse.csv")));
    QCOMPARE(panel->windowTitle(), QString::fromStdString("0 " + Path("kasse.fer") + " "));
    QVERIFY(panel->findChild<QAction*>("action40002")->isEnabled());

    chooser_.answers = {Path("kasse.fer")};
    panel->findChild<QAction*>("action40001")->trigger();
    QCOMPARE(panel->windowTitle(), QString::fromStdString("2 " + Path("kasse.fer") + " "));
    // Both dialogs were recorded in order. Saving offers no *.GOBD, and the empty brackets show
    // that "Save as" suggests no file name, unlike the save question, which suggests the current
    // one.
    QCOMPARE(chooser_.asked, (std::vector<std::string>{"save Ferlidanti Dateien *.fer; *.tst []",
                                                       "open Ferlidanti Dateien *.fer; *.GOBD; *.tst"}));
    chooser_.answers = {std::nullopt};  // Cancel leaves everything as it was
    panel->findChild<QAction*>("action40001")->trigger();
    QCOMPARE(panel->windowTitle(), QString::fromStdString("2 " + Path("kasse.fer") + " "));
  }

  void saveRefusedForAReadoutNameKeepsTheTitle() {
    auto panel = StartPanel();
    chooser_.answers = {Path("x.GOBD")};
    QString text;
    // Has to be queued before the trigger, since the message box is modal and the trigger returns
    // only after it has been answered.
    AnswerNextMessageBox(QMessageBox::Ok, &text);
    panel->findChild<QAction*>("action40003")->trigger();
    QCOMPARE(text, QStringLiteral("Schreiben nicht erfolgreich"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("2 ferli_m.fer "));
    QVERIFY(!std::filesystem::exists(Path("x.GOBD")));
  }

  void theSaveQuestionBeforeOpen() {
    auto panel = StartPanel();
    SetDataModified(true);
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);
    // After "No" the open dialog comes at once; cancelling it ends the action without a load.
    chooser_.answers = {std::nullopt};
    panel->findChild<QAction*>("action40001")->trigger();
    QCOMPARE(question, QStringLiteral("Daten speichern?"));
    QCOMPARE(chooser_.asked, std::vector<std::string>{"open Ferlidanti Dateien *.fer; *.GOBD; *.tst"});

    // Set again so that this half does not depend on what the first one did to the flag.
    SetDataModified(true);
    chooser_.asked.clear();
    AnswerNextMessageBox(QMessageBox::Yes, nullptr);
    // The answers are taken in order: the first goes to the save dialog that "Yes" leads to, the
    // second cancels the open dialog after it.
    chooser_.answers = {Path("saved.fer"), std::nullopt};
    panel->findChild<QAction*>("action40001")->trigger();
    QVERIFY(std::filesystem::exists(Path("saved.fer")));
    QCOMPARE(chooser_.asked, (std::vector<std::string>{"save Ferlidanti Dateien *.fer; *.tst [ferli_m.fer]",
                                                       "open Ferlidanti Dateien *.fer; *.GOBD; *.tst"}));
    // Nothing was opened, so it is the save that has cleared the flag.
    QVERIFY(!DataModified());
  }

  // Closing must save: a cancelled dialog comes again, and from the second
  // Cancel on the panel asks whether to go on without saving.
  void closingAsksToSaveAndRemovesThePrintFile() {
    auto panel = StartPanel();
    // Written after the start, so that only the closing can be the reason for its absence at the
    // end.
    std::ofstream(Path("A_DRUCK.txt")) << "x";
    SetDataModified(true);
    chooser_.answers = {std::nullopt, std::nullopt};
    QString leave;
    AnswerNextMessageBox(QMessageBox::Yes, nullptr);
    // Queued behind the first answer, so the search for the second box begins only after the first
    // one has had its turn, and leave gets the text of the question that follows the second
    // Cancel.
    QTimer::singleShot(0, [&leave] { AnswerNextMessageBox(QMessageBox::Yes, &leave); });
    panel->close();
    QCOMPARE(chooser_.asked.size(), std::size_t{2});
    QCOMPARE(leave, QStringLiteral("Ohne Speichern fortfahren?"));
    QVERIFY(!std::filesystem::exists(Path("A_DRUCK.txt")));
  }

  // The save question closed with Escape or its title bar's X cancels the
  // closing: the window stays open with its data, changed and unsaved; "Nein"
  // then closes it as before.
  void closingTheSaveQuestionsBoxKeepsTheWindowAndItsData() {
    const std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>> ways = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"the box's X", [](QMessageBox& box) { box.close(); }},
    };
    for (const auto& [name, closeBox] : ways) {
      init();
      auto panel = StartPanel();
      std::ofstream(Path("A_DRUCK.txt")) << "x";
      SetDataModified(true);
      QString question;
      QTimer::singleShot(0, [&question, closeBox = closeBox] {
        std::function<void()> look = [&] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box == nullptr) {
            QTimer::singleShot(10, look);
            return;
          }
          question = box->text();
          closeBox(*box);
        };
        look();
      });
      QVERIFY2(!panel->close(), name);
      QCOMPARE(question, QStringLiteral("Daten speichern?"));
      QVERIFY2(panel->isVisible() && DataModified(), name);
      QVERIFY2(chooser_.asked.empty() && std::filesystem::exists(Path("A_DRUCK.txt")), name);

      AnswerNextMessageBox(QMessageBox::No, nullptr);
      QVERIFY2(panel->close(), name);
      QVERIFY2(!DataModified() && !std::filesystem::exists(Path("A_DRUCK.txt")), name);
    }
  }

  void menuBarHasTheRegisterMenus() {
    auto panel = StartPanel();
    QStringList titles;
    for (QAction* menu : panel->menuBar()->actions()) titles << menu->text();
    // The ampersand stands before the letter that opens the menu with Alt; "Datei" has none.
    QCOMPARE(titles, (QStringList{"Datei", "&Funktionen", "D&atentransfer", "?"}));
    QCOMPARE(panel->findChild<QAction*>("action40001")->text(), QStringLiteral("&Öffnen...\tCtrl+O"));
    QCOMPARE(panel->findChild<QAction*>("action40002")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  }

  // A readout asked of a register that answers wrongly: the request goes out
  // on the line, the answer comes back through the port's monitor thread and
  // the window thread shows the link's notice.
  void receivedBytesReachTheLinkOnTheWindowThread() {
    const RawPty pty;
    QVERIFY(pty.master >= 0);
    const int master = pty.master;
    {
      auto panel = StartPanel();
      panel->Session().Settings().serialDevices[0] = pty.name;
      QVERIFY(panel->ChoosePort(1));
      panel->Link().StartReadout();
      uint8_t request = 0;
      bool requested = false;
      QTRY_VERIFY_WITH_TIMEOUT(requested = requested || ::read(master, &request, 1) == 1, 3000);
      QCOMPARE(request, uint8_t{'#'});
      const uint8_t wrongAnswer = 'x';
      QCOMPARE(::write(master, &wrongAnswer, 1), 1);
      QListWidget* messages = List(*panel, "messageList");
      QTRY_VERIFY_WITH_TIMEOUT(messages->isVisible(), 3000);
      QVERIFY(messages->item(0)->text().startsWith(QStringLiteral("Bitte überprüfen")));
    }
  }

  // A readout from the menu asks the register as the command is given: its
  // "#" is on the line before the window handles any event.
  void aReadoutFromTheMenuAsksTheRegisterAtOnce() {
    const RawPty pty;
    QVERIFY(pty.master >= 0);
    const int master = pty.master;
    {
      auto panel = StartPanel();
      panel->Session().Settings().serialDevices[0] = pty.name;
      panel->findChild<QAction*>("action40022")->trigger();
      QVERIFY(panel->Link().PortOpen());
      panel->findChild<QAction*>("action40021")->trigger();
      uint8_t request = 0;
      pollfd line{master, POLLIN, 0};
      QCOMPARE(::poll(&line, 1, 1000), 1);  // no event, no timer runs meanwhile
      QCOMPARE(::read(master, &request, 1), 1);
      QCOMPARE(request, uint8_t{'#'});
    }
  }

  // A running program that does not answer in time (its thread is busy)
  // never opens the file of the start that gave up and said so; one that
  // answers in time opens it.
  void aRequestWithoutAnswerIsWithdrawnNotOpenedLater() {
    const InstancePaths paths =
        PathsOfInstance(folder_->path().toStdString(), CurrentUserName(), UniqueInstance().toStdString());
    InstanceServer server(paths);
    QString error;
    QCOMPARE(server.Start(error), InstanceLock::State::kHeld);
    QSignalSpy opened(&server, &InstanceServer::openRequested);
    const InstanceRequest request{InstanceRequest::Kind::kOpen, Path("spaet.fer")};
    InstanceServer::HandOverResult result = InstanceServer::HandOverResult::kTaken;
    QString said;
    std::thread later([&] { result = InstanceServer::HandOver(paths, request, said, 300); });
    later.join();  // this thread handles no event meanwhile, as a busy window
    QCOMPARE(result, InstanceServer::HandOverResult::kNoAnswer);
    QVERIFY2(said.contains(QStringLiteral("withdrawn")), qPrintable(said));
    QTest::qWait(500);
    QCOMPARE(opened.count(), 0);

    std::thread inTime([&] { result = InstanceServer::HandOver(paths, request, said, 5000); });
    QTRY_COMPARE(opened.count(), 1);
    later.swap(inTime);
    later.join();
    QCOMPARE(result, InstanceServer::HandOverResult::kTaken);
  }

  // A runtime folder that others may enter holds no lock and no socket:
  // every start runs on its own and says so.
  void aFolderOpenToOthersRunsEachStartAlone() {
    const QString open = folder_->path() + QStringLiteral("/offen");
    QVERIFY(QDir().mkdir(open));
    ::chmod(open.toLocal8Bit().constData(), 0755);
    const QString instance = UniqueInstance();
    DesktopProcess first(open, instance, {});
    DesktopProcess second(open, instance, {});
    QTest::qWait(1500);
    for (DesktopProcess* start : {&first, &second}) {
      QVERIFY(start->Running());
      start->process.kill();
      start->process.waitForFinished();
      const QString said = QString::fromLocal8Bit(start->process.readAllStandardError());
      QVERIFY2(said.contains(QStringLiteral("runs without the single instance: ") + open), qPrintable(said));
    }
    QVERIFY(QDir(open).entryList(QDir::System | QDir::Files).filter(QStringLiteral("ferlidanti-")).isEmpty());
  }

  // A file name that is no UTF-8 reaches the program as its bytes: the
  // readout under it loads and its evaluation is written beside it.
  void aFileNameThatIsNoUtf8ReachesTheProgramAsItsBytes() {
    const std::string folder = folder_->path().toStdString();
    std::ofstream(folder + "/kasse_\xe4.GOBD", std::ios::binary) << test::Readout(test::Crepes());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(FirstPaintReport::kVariable), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder_->path());
    // QProcess passes its arguments through QString; the shell makes the byte.
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "exec \"$0\" --settings ferlidanti.ini --instance \"$1\" \"$(printf 'kasse_\\344.GOBD')\"",
                   QStringLiteral(FERLIDANTI_BINARY), UniqueInstance()});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(std::filesystem::exists(folder + "/kasse_\xe4.csv"), process.readAllStandardError().constData());
  }

  // A socket at the instance's place that another user listens on gets
  // nothing: the start hands nothing over and runs on its own.
  void aSocketOfAnotherUserGetsNothing() {
    if (::geteuid() != 0) QSKIP("needs root to listen as another user");
    const InstancePaths paths =
        PathsOfInstance(folder_->path().toStdString(), CurrentUserName(), UniqueInstance().toStdString());
    QTemporaryDir open;
    ::chmod(open.path().toLocal8Bit().constData(), 0777);
    const std::string foreign = (open.path() + QStringLiteral("/s")).toStdString();
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
      const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      foreign.copy(address.sun_path, sizeof address.sun_path - 1);
      if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(1);
      ::listen(listening, 4);
      ::chmod(foreign.c_str(), 0777);
      if (::write(ready[1], "r", 1) != 1) ::_exit(1);
      ::sleep(10);
      ::_exit(0);
    }
    char byte = 0;
    QVERIFY(::read(ready[0], &byte, 1) == 1);
    ::close(ready[0]);
    ::close(ready[1]);
    QVERIFY(::rename(foreign.c_str(), paths.server.c_str()) == 0);
    QString error;
    const InstanceServer::HandOverResult result =
        InstanceServer::HandOver(paths, {InstanceRequest::Kind::kOpen, Path("steuer.fer")}, error, 3000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QCOMPARE(result, InstanceServer::HandOverResult::kNotThisUser);
    QVERIFY2(error.contains(QStringLiteral("65534")), qPrintable(error));
  }

  // This test is the running program; a second start of the real program
  // hands its file over (made absolute) and ends, and the panel opens it as
  // Open does, with the save question first.
  void aSecondStartHandsItsFileToTheRunningPanel() {
    const QString instance = UniqueInstance();
    InstanceServer server(PathsOfInstance(folder_->path().toStdString(), CurrentUserName(), instance.toStdString()));
    QString error;
    QCOMPARE(server.Start(error), InstanceLock::State::kHeld);
    auto panel = StartPanel();
    DesktopApp::ServeLaterStarts(server, *panel);
    test::ProgramArticle(0, {.key = 0, .name = "KAFFEE", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    QCOMPARE(panel->Session().SaveFile(Path("kaffee.fer")), 0);
    SetDataModified(true);
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);

    QDir(folder_->path()).mkdir(QStringLiteral("elsewhere"));
    DesktopProcess second(folder_->path(), instance, {"../kaffee.fer"}, folder_->path() + "/elsewhere");
    QTRY_VERIFY_WITH_TIMEOUT(!second.Running(), 10000);
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(panel->windowTitle(), QString::fromStdString("2 " + Path("kaffee.fer") + " "), 5000);
    QCOMPARE(question, QStringLiteral("Daten speichern?"));
    QCOMPARE(panel->findChild<QLabel*>("label1030")->text(), QStringLiteral("KAFFEE"));
  }

  // Two real programs: the second start without a file ends at once with
  // status 0; a program killed hard leaves its lock to the next start.
  void aKilledProgramNeverBlocksTheNextStart() {
    const QString instance = UniqueInstance();
    const QString socket = QString::fromStdString(
        PathsOfInstance(folder_->path().toStdString(), CurrentUserName(), instance.toStdString()).server);
    DesktopProcess first(folder_->path(), instance, {});
    // The socket file is the sign that the first program has the instance and later starts can
    // reach it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
    {
      DesktopProcess second(folder_->path(), instance, {});
      // Blocking is fine here, because the program that answers is a process of its own.
      QVERIFY(second.process.waitForFinished(10000));
      QCOMPARE(second.process.exitCode(), 0);
    }
    QVERIFY(first.Running());
    // On Unix this is SIGKILL, so the program gets no chance to clean up after itself.
    first.process.kill();
    QVERIFY(first.process.waitForFinished(5000));

    DesktopProcess third(folder_->path(), instance, {});
    // The socket file may still be there from the killed program and proves nothing now, hence a
    // fixed wait.
    QTest::qWait(500);
    QVERIFY(third.Running());  // it took the lock and runs
    DesktopProcess fourth(folder_->path(), instance, {"kasse.fer"});
    QVERIFY(fourth.process.waitForFinished(10000));
    QCOMPARE(fourth.process.exitCode(), 0);
    QVERIFY(third.Running());
  }

  // A file dropped on the panel opens as Open opens it and joins the
  // recent list, which the next start shows and opens from; a file that
  // is no longer there leaves the list.
  void droppedFilesOpenAndTheRecentListKeepsThem() {
    auto panel = StartPanel();
    QCOMPARE(panel->Session().SaveFile(Path("theke.fer")), 0);
    auto dragOnto = [&panel](const QString& file, bool drop) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(file)});
      const QPoint centre = panel->rect().center();
      QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(panel.get(), &enter);
      if (drop && enter.isAccepted()) {
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel.get(), &dropped);
      }
      return enter.isAccepted();
    };
    QVERIFY(!dragOnto(QString::fromStdString(Path("theke.csv")), false));
    SetDataModified(true);
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);
    QVERIFY(dragOnto(QString::fromStdString(Path("theke.fer")), true));
    QTRY_COMPARE(panel->windowTitle(), QString::fromStdString("2 " + Path("theke.fer") + " "));
    QCOMPARE(question, QStringLiteral("Daten speichern?"));

    panel = StartPanel();
    QAction* recent = panel->findChild<QAction*>("actionRecent1");
    QVERIFY(recent != nullptr);
    QCOMPARE(recent->text(), QString::fromStdString("&1 " + Path("theke.fer")));
    recent->trigger();
    QTRY_COMPARE(panel->windowTitle(), QString::fromStdString("2 " + Path("theke.fer") + " "));

    std::filesystem::remove(Path("theke.fer"));
    QString gone;
    AnswerNextMessageBox(QMessageBox::Ok, &gone);
    panel->findChild<QAction*>("actionRecent1")->trigger();
    QVERIFY(gone.contains(QString::fromStdString(Path("theke.fer"))));
    QVERIFY(panel->findChild<QAction*>("actionRecent1") == nullptr);
    QVERIFY(!panel->findChild<QMenu*>("menuZuletztGeoeffnet")->isEnabled());
  }

  // Ctrl with + and - steps the zoom; nothing of it reaches the register.
  // A start at the default size keeps no preferences file.
  void ctrlPlusAndMinusZoomWithoutTypingOnTheRegister() {
    auto panel = StartPanel();
    QVERIFY(!QFileInfo::exists(QString::fromStdString(Path("panel.ini"))));
    panel->activateWindow();  // there may be no window manager to do it
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    const QString before = Display(*panel, "display2");
    const QStringList stripBefore = Lines(List(*panel, "stripList"));
    const QSize small = panel->size();
    QTest::keyClick(panel.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(panel->Zoom(), 1.5);
    QVERIFY(panel->findChild<QAction*>("actionZoom150")->isChecked());
    QTest::keyClick(panel.get(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(panel.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(panel->Zoom(), 2.0);
    QVERIFY(panel->size().width() > small.width() * 3 / 2);
    QTest::keyClick(panel.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(panel->Zoom(), 1.5);
    QCOMPARE(Display(*panel, "display2"), before);
    QCOMPARE(Lines(List(*panel, "stripList")), stripBefore);
    panel = StartPanel();  // the zoom is kept for the next start
    QCOMPARE(panel->Zoom(), 1.5);
    panel->findChild<QAction*>("actionZoom100")->trigger();
    QCOMPARE(panel->size(), small);
  }

  void picturesOfThePanel() {
    auto seed = StartPanel();
    test::ProgramArticle(0, {.key = 0, .name = "PILS 0,3L", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::ProgramArticle(1, {.key = 1, .name = "WEIZEN & CO", .prices = {390, test::kNoPrice, test::kNoPrice}});
    test::ProgramArticle(2, {.key = 15, .name = "MINERALWASSER", .prices = {200, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    QCOMPARE(seed->Session().SaveFile(Path("pictures.fer")), 0);
    for (const double zoom : {1.0, 2.0}) {
      auto panel = StartPanel(Path("pictures.fer"));
      panel->SetZoom(zoom);
      Run(*panel, Type(Qt::Key_F2));
      const QString file = QStringLiteral(FERLI_SCREENSHOT_DIR "/front_panel_%1.png").arg(static_cast<int>(zoom * 100));
      QVERIFY(panel->grab().save(file));
    }
  }
};

}  // namespace ferli

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ferli::FrontPanelTest)
#include "front_panel_qt_test.moc"
