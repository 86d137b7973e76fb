// SPDX-License-Identifier: GPL-3.0-or-later
// The "Datentransfer" menu of the front panel against `ferli register` on
// the other end of a pseudo-terminal: a readout stored as the console stores
// it, a programming, a macro sent and one played, failing readouts, the
// window kept responsive by a line paced at 9600 baud, and the dialog that
// assigns a serial device to a port.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "front_panel.h"
#include "function_dispatcher.h"
#include "panel_test_helpers.h"
#include "pc_clock.h"
#include "programming_file.h"
#include "register_fixture.h"
#include "register_image.h"
#include "serial_device_dialog.h"
#include "transfer_progress_panel.h"

namespace ferli {

namespace {

namespace fs = std::filesystem;

// Both sides run on this one instant: initTestCase sets it for the panel in this process, and the
// constructor below hands it to the child with --clock. Without that, the panel's and the
// console's archives could not be compared byte by byte.
constexpr const char* kClockText = "2024-05-01T10:00:00";

// `ferli register --pty` with its options; its output lines as they come.
class RegisterOnLine {
 public:
  // Blocks until the child has printed its first line, which is the path of the pseudo-terminal.
  // If no line comes within ten seconds, Device() stays empty, which a test can check before it
  // starts a panel.
  explicit RegisterOnLine(const QStringList& options) {
    process_.start(QStringLiteral(FERLI_BINARY), QStringList{"--clock", kClockText, "register", "--pty"} + options);
    process_.waitForStarted();
    if (WaitFor(QStringLiteral("\n"), 10000)) device_ = output_.section('\n', 0, 0);
  }
  // Some tests leave while the register is still sending or waiting, so it is killed here. Waiting
  // after the kill lets the child be gone before the QProcess member is destroyed.
  ~RegisterOnLine() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  RegisterOnLine(const RegisterOnLine&) = delete;
  RegisterOnLine& operator=(const RegisterOnLine&) = delete;

  const QString& Device() const { return device_; }
  // Waits, with the window's events running, until the register printed text.
  bool WaitFor(const QString& text, int milliseconds) {
    // qWaitFor keeps the event loop turning, so a panel in the same process can go on serving the
    // line while the test waits. Output accumulates, so text that arrived during an earlier wait
    // is found at once; the result is false on timeout.
    return QTest::qWaitFor(
        [&] {
          output_ += QString::fromUtf8(process_.readAllStandardOutput());
          return output_.contains(text);
        },
        milliseconds);
  }
  // Blocks without running the window's events, so call it once the panel has nothing more to do
  // for the transfer, as after "clock set".
  bool Ended(int milliseconds) { return process_.waitForFinished(milliseconds); }
  // Holds what the WaitFor calls have read so far; it does not itself read from the process.
  const QString& Output() const { return output_; }

 private:
  QProcess process_;
  QString output_;
  QString device_;
};

// Catches what the panel would open in the file manager.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Kept as a list so that a comparison with one expected URL also shows that the folder was
  // opened exactly once.
  QList<QUrl> opened;

 public Q_SLOTS:
  // QDesktopServices calls this by its name, given as the string "Open", so it must remain a slot
  // that takes a QUrl.
  void Open(const QUrl& url) { opened << url; }
};

QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// Binary mode keeps the CR LF pairs and other bytes as stored. A file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files a folder holds, without the readout folder's lock.
QStringList FilesIn(const QString& folder) {
  // entryList sorts by name, so the lists of two folders can be compared directly.
  QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  files.removeIf([](const QString& name) { return name.startsWith('.'); });
  return files;
}

}  // namespace

// Qt Test runs the private slots as test functions, with init before each of them, while the
// helpers above the slots are left alone. The register image gImage is global, so a panel that
// prepares data is destroyed before the panel under test starts.
class TransferTest : public QObject {
  Q_OBJECT

 private:
  std::string Path(const char* name) const { return (folder_->path() + '/' + name).toStdString(); }

  // The settings name the register's line as COM1 and the readout folder.
  std::unique_ptr<FrontPanel> StartPanel(const QString& device, const std::string& file = kDefaultFilePath) {
    QDir(folder_->path()).mkpath(QStringLiteral("archiv"));
    // The temporary stream is closed at the end of this statement, so the settings are completely
    // on disk before the panel starts.
    std::ofstream(Path("ferlidanti.ini"), std::ios::binary)
        << "GOBD_PFAD=" << Path("archiv") << "\r\nCOM1=" << device.toStdString() << "\r\n";
    // "root" stands in for the file system root in the search for serial devices, so the device
    // dialog lists what a test puts there and not the computer's own ports.
    return StartPanelIn(*folder_, chooser_, file, Path("root"));
  }
  // Looks the action up by its object name; an unknown name gives nullptr, which the callers
  // dereference without a check.
  static QAction* Action(FrontPanel& panel, const char* name) { return panel.findChild<QAction*>(name); }
  static QListWidget* List(FrontPanel& panel, const char* name) { return panel.findChild<QListWidget*>(name); }

  // A tenant heading, an article and a journal of one receipt.
  std::string RegisterFile() {
    // This panel has no register on its line; it is here so that the programming helpers have an
    // image to work on, and it goes away when the function returns.
    auto seed = StartPanel(QStringLiteral("/dev/null"));
    // The heading supplies the start of the archive's name: "SOMMERFEST 2024" becomes
    // SOMMERFEST_2024 in the readout test.
    SetDeviceText(HeadingLine(0), prog::kTextSize, "SOMMERFEST 2024");
    test::ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::FinishProgramming();
    uint8_t* journal = gImage.deviceMemory.data() + mem::kJournal;
    const uint8_t records[][5] = {{255, 0x95, 0x83, 0xE4, 0x65},  // 03.03.2024 14:05:09
                                  {0, 2, 3, 250, 0},
                                  {0, 0x1F, 100, 0x00, 0x05}};
    // Records lie back to back, five bytes each, at offsets 0, 5 and 10.
    for (std::size_t i = 0; i < 3; ++i) std::copy(records[i], records[i] + 5, journal + 5 * i);
    // The count must agree with the number of records copied above; change both together.
    WriteTripleU16(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount, 3);
    const std::string path = Path("kasse.fer");
    // Only a warning, because QVERIFY leaves the function with a plain return and so cannot stand
    // in one that returns a string.
    if (WriteProgrammingFile(path) != 0) qWarning("kasse.fer not written");
    return path;
  }

  std::unique_ptr<QTemporaryDir> folder_;
  // Tests set its answers after StartPanel and the panel still gets them, so the panel works with
  // this very object, which must outlive it.
  ListedFileChooser chooser_;

 private Q_SLOTS:
  void initTestCase() {
    SetPcClock([] { return *ParseClock(kClockText); });
  }
  void init() {
    // Replacing the pointer deletes the previous folder with its contents. The test of failing
    // readouts also calls init itself, once for each row.
    folder_ = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(folder_->path());
  }

  // The readout from the menu stores the very archive that `ferli readout`
  // stores from the same register; the lists and the bar show it under way.
  void aReadoutFromTheMenuStoresWhatTheConsoleStores() {
    const std::string source = RegisterFile();
    // Paced, so that the bar is seen under way: a pseudo-terminal at full
    // speed delivers the whole readout between two ticks.
    RegisterOnLine line({"--load", QString::fromStdString(source), "--baud", "460800"});
    QVERIFY(!line.Device().isEmpty());
    auto panel = StartPanel(line.Device());
    QCOMPARE(Action(*panel, "action40022")->text(), QStringLiteral("COM&1\t") + line.Device());
    // The readout stays disabled until a port is open, whereas playing a macro, checked next,
    // works on the panel alone and needs none.
    QVERIFY(!Action(*panel, "action40021")->isEnabled());
    QVERIFY(Action(*panel, "action40059")->isEnabled());
    Action(*panel, "action40022")->trigger();
    QVERIFY(panel->Link().PortOpen());
    for (const char* enabled : {"action40020", "action40021", "action40050"})
      QVERIFY(Action(*panel, enabled)->isEnabled());
    // With the port open, the choice of another one is locked.
    QVERIFY(!panel->findChild<QMenu*>("menuAuswahlSchnittstelle")->isEnabled());

    const QString title = panel->windowTitle();
    SetDataModified(true);
    QString question;
    // Must be arranged before the trigger: the message box is modal, so trigger() does not return
    // until it has been answered.
    AnswerNextMessageBox(QMessageBox::No, &question);
    Action(*panel, "action40021")->trigger();
    QCOMPARE(question, QStringLiteral("Daten speichern?"));
    auto* bar = panel->findChild<QProgressBar*>("transferBar");
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() || line.Output().contains("acknowledged"), 10000);
    QCOMPARE(Lines(List(*panel, "transferList")),
             (QStringList{"Datenabzug ist gestartet.", "Dauer ungefähr 60 Sekunden.", "Meldung wird gelöscht, wenn",
                          "Vorgang beendet ist."}));
    QCOMPARE(bar->maximum(), 65536);
    QVERIFY(panel->findChild<QLabel*>("transferText")->text().contains(QStringLiteral(" von 65536 Bytes, noch ")));
    QVERIFY(line.WaitFor(QStringLiteral("readout acknowledged"), 20000));
    auto* progress = panel->findChild<TransferProgressPanel*>("transferProgress");
    // The register's acknowledgement can be printed before the panel has finished storing, so the
    // test waits for the file name as well.
    QTRY_VERIFY(!progress->StoredFile().isEmpty());
    QVERIFY(!List(*panel, "transferList")->isVisible());
    QVERIFY(!List(*panel, "messageList")->isVisible());
    QCOMPARE(panel->windowTitle(), title);
    // The journal holds a single receipt, so its time, 03.03.2024 14:05:09, appears in both time
    // fields of the name.
    const QString name = QStringLiteral("SOMMERFEST_2024_20240303_140509_20240303_140509_12345");
    QCOMPARE(progress->StoredFile(), folder_->path() + "/archiv/" + name + ".GOBD");
    QCOMPARE(panel->findChild<QLabel*>("transferText")->toolTip(), progress->StoredFile());
    const QString shown = panel->findChild<QLabel*>("transferText")->text();
    // The label is checked at its start and end only; the full path is in the tooltip, compared
    // above.
    QVERIFY2(shown.startsWith("Gespeichert:\nSOMMERFEST_") && shown.endsWith("12345.GOBD"), qPrintable(shown));
    QVERIFY(QFileInfo(progress->StoredFile()).isFile());
    // QPixmap::save does not create folders, so the screenshot folder must exist or this check
    // fails.
    QVERIFY(panel->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/readout_stored.png")));

    UrlCatcher catcher;
    // While this handler is set, file URLs go to the catcher instead of the desktop. It is unset
    // right after the click, before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    QTest::mouseClick(panel->findChild<QPushButton*>("openReadoutFolder"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder_->path() + "/archiv")});
    QTest::mouseClick(panel->findChild<QAbstractButton*>("key1070"), Qt::LeftButton);
    QVERIFY(!progress->isVisible());  // a key takes the notice away

    QDir(folder_->path()).mkpath(QStringLiteral("konsole"));
    // A second register process loads the same file, so both readouts start from equal data; this
    // one is not paced, as no progress is watched.
    RegisterOnLine again({"--load", QString::fromStdString(source)});
    QProcess console;
    console.start(QStringLiteral(FERLI_BINARY), {"--clock", kClockText, "readout", "--device", again.Device(),
                                                 "--folder", folder_->path() + "/konsole"});
    QVERIFY(console.waitForFinished(20000));
    QCOMPARE(console.exitCode(), 0);
    // Names are compared before contents, so a file missing on one side is reported here and the
    // loop below can rely on both existing.
    QCOMPARE(FilesIn(folder_->path() + "/konsole"), FilesIn(folder_->path() + "/archiv"));
    for (const QString& file : FilesIn(folder_->path() + "/archiv")) {
      QVERIFY2(Bytes(Path("archiv/") + file.toStdString()) == Bytes(Path("konsole/") + file.toStdString()),
               qPrintable(file));
    }
  }

  // A readout that fails says so and leaves no archive behind; the
  // register keeps its data.
  void aFailedReadoutShowsItsMessageAndStoresNothing() {
    struct Row {
      const char* name;
      QStringList faults;
      QString firstLine;
      int milliseconds;
    };
    const std::vector<Row> rows = {
        {"a flipped byte", {"--flip", "100"}, "Es findet kein Datenaustausch statt. Bitte überprüfen", 15000},
        {"no answer", {"--no-answer"}, "Bitte überprüfen Sie die Verbindung zwischen Computer", 5000},
    };
    for (const Row& row : rows) {
      // Qt Test calls init once for the whole function, so each row makes its own fresh folder
      // here; files from one row cannot influence the next.
      init();
      const std::string source = RegisterFile();
      RegisterOnLine line(QStringList{"--load", QString::fromStdString(source)} + row.faults);
      auto panel = StartPanel(line.Device());
      Action(*panel, "action40022")->trigger();
      Action(*panel, "action40021")->trigger();
      QListWidget* messages = List(*panel, "messageList");
      QVERIFY2(QTest::qWaitFor([&] { return messages->isVisible(); }, row.milliseconds), row.name);
      QVERIFY2(messages->item(0)->text() == row.firstLine, row.name);
      QVERIFY2(!panel->findChild<TransferProgressPanel*>("transferProgress")->isVisible(), row.name);
      // Other files may remain in the folder; only the three archive endings are ruled out.
      for (const QString& file : FilesIn(folder_->path() + "/archiv")) {
        QVERIFY2(!file.endsWith(".GOBD") && !file.endsWith(".csv") && !file.endsWith(".fer"), qPrintable(file));
      }
      QVERIFY2(!line.Output().contains("readout acknowledged"), row.name);
    }
  }

  // The programming macro of the panel's file types the same programming
  // data into the register on the line.
  void aProgrammingFromTheMenuLeavesThePanelsDataInTheRegister() {
    {
      auto seed = StartPanel(QStringLiteral("/dev/null"));
      test::ProgramArticle(0, {.key = 0, .name = "PILS", .prices = {250, 270, test::kNoPrice}});
      test::ProgramArticle(1, {.key = 7, .name = "COLA", .prices = {190, test::kNoPrice, test::kNoPrice}});
      test::FinishProgramming();
      QCOMPARE(seed->Session().SaveFile(Path("theke.fer")), 0);
    }
    // The register writes this file as it ends, which is why the test waits for Ended before
    // looking for it.
    RegisterOnLine line({"--save", QString::fromStdString(Path("register.fer"))});
    auto panel = StartPanel(line.Device(), Path("theke.fer"));
    Action(*panel, "action40022")->trigger();
    Action(*panel, "action40020")->trigger();
    auto* bar = panel->findChild<QProgressBar*>("transferBar");
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
    // value(0) gives an empty string while the list is still empty, so polling never reads past
    // its end.
    QTRY_COMPARE(Lines(List(*panel, "transferList")).value(0), QStringLiteral("Programmierung gestartet."));
    QVERIFY(bar->maximum() > 100);
    QVERIFY(panel->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/programming_progress.png")));
    QVERIFY(line.WaitFor(QStringLiteral("clock set"), 60000));
    QVERIFY(line.Ended(10000));
    QVERIFY(QFileInfo::exists(QString::fromStdString(Path("register.fer"))));
    // What the register now holds gives the same programming macro.
    QProcess macros;
    for (const char* file : {"theke", "register"}) {
      macros.start(QStringLiteral(FERLI_BINARY), {"macro", "-o", QString::fromStdString(Path(file)) + "_again.tst",
                                                  QString::fromStdString(Path(file)) + ".fer"});
      QVERIFY(macros.waitForFinished(10000));
      QCOMPARE(macros.exitCode(), 0);
    }
    QCOMPARE(Bytes(Path("register_again.tst")), Bytes(Path("theke_again.tst")));
  }

  // A macro file sent as it is programs the register on the line; played,
  // it programs the panel's register.
  void aMacroSentAndAMacroPlayed() {
    {
      auto seed = StartPanel(QStringLiteral("/dev/null"));
      test::ProgramArticle(0, {.key = 0, .name = "KAFFEE", .prices = {220, test::kNoPrice, test::kNoPrice}});
      test::FinishProgramming();
      QCOMPARE(seed->Session().SaveFile(Path("cafe.fer")), 0);
      QVERIFY(seed->Link().StartMacroSend(Path("cafe.fer"), 1));  // writes cafe.tst
    }
    RegisterOnLine line({"--save", QString::fromStdString(Path("register.fer"))});
    auto panel = StartPanel(line.Device());
    Action(*panel, "action40022")->trigger();
    // The file is asked for inside trigger(), so the answer has to be in place first.
    chooser_.answers = {Path("cafe.tst")};
    Action(*panel, "action40050")->trigger();
    QCOMPARE(chooser_.asked, std::vector<std::string>{"open Ferlidanti Dateien"});
    QVERIFY(line.WaitFor(QStringLiteral("clock set"), 60000));
    QVERIFY(line.WaitFor(QStringLiteral("keys played: "), 1000));
    QVERIFY(line.Ended(10000));
    QProcess macro;
    macro.start(QStringLiteral(FERLI_BINARY), {"macro", "-o", QString::fromStdString(Path("again.tst")),
                                               QString::fromStdString(Path("register.fer"))});
    QVERIFY(macro.waitForFinished(10000));
    QCOMPARE(Bytes(Path("again.tst")), Bytes(Path("cafe.tst")));

    auto* label = panel->findChild<QLabel*>("label1030");
    // Makes sure the panel does not show KAFFEE already; otherwise the check after playing would
    // prove nothing.
    QVERIFY(label->text() != QStringLiteral("KAFFEE"));
    SetDataModified(true);
    QString question;
    AnswerNextMessageBox(QMessageBox::No, &question);
    chooser_.answers = {Path("cafe.tst")};
    Action(*panel, "action40059")->trigger();
    QCOMPARE(question, QStringLiteral("Daten speichern?"));
    // Compared without waiting: the macro has been played completely by the time trigger()
    // returns.
    QCOMPARE(label->text(), QStringLiteral("KAFFEE"));
    QVERIFY(!DataModified());
  }

  // At 9600 baud the window keeps its timers and repaints while the bytes
  // come; a few seconds of the 68 tell it.
  void theWindowStaysResponsiveDuringAPacedReadout() {
    const std::string source = RegisterFile();
    // At ten bits per byte, 9600 baud carries 960 bytes a second, so 65536 bytes take about 68
    // seconds.
    RegisterOnLine line({"--load", QString::fromStdString(source), "--baud", "9600"});
    auto panel = StartPanel(line.Device());
    Action(*panel, "action40022")->trigger();
    Action(*panel, "action40021")->trigger();
    auto* bar = panel->findChild<QProgressBar*>("transferBar");
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);

    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the bar is still painted while it is counted.
        return false;
      }
    } counter;
    bar->installEventFilter(&counter);
    QTimer probe;
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceLast;
    sinceLast.start();
    QObject::connect(&probe, &QTimer::timeout, [&] {
      ++ticks;
      // restart() returns the time since the previous tick and starts anew, so a blocked event
      // loop shows up as one long gap.
      longestGap = std::max(longestGap, sinceLast.restart());
    });
    probe.start(20);
    const int before = bar->value();
    QTest::qWait(3000);
    probe.stop();
    bar->removeEventFilter(&counter);
    // A 20 ms timer gives about 150 ticks in 3000 ms; 100 leaves room for a busy machine.
    QVERIFY2(ticks >= 100, qPrintable(QString::number(ticks)));
    QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
    QVERIFY(counter.paints > 0);
    // About 960 bytes a second came in.
    QVERIFY2(bar->value() - before > 2000, qPrintable(QString::number(bar->value() - before)));
    QVERIFY(panel->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/readout_progress.png")));
  }

  // The devices present; the one chosen becomes COM3 in the settings file
  // and in the menu.
  void theDeviceDialogAssignsADeviceToAPort() {
    const fs::path root = Path("root");
    fs::create_directories(root / "dev/serial/by-id");
    fs::create_directories(root / "sys/class/tty/ttyS0");
    for (const char* tty : {"ttyUSB0", "ttyACM0", "ttyS0"}) std::ofstream(root / "dev" / tty) << "";
    std::ofstream(root / "sys/class/tty/ttyS0/type") << "4\n";
    // The target is relative to the link's own folder, so it leads to dev/ttyUSB0. Link and device
    // count as one adapter, which makes three rows and not four.
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10-if00-port0");
    auto panel = StartPanel(QStringLiteral("/dev/ttyS0"));
    const std::string chosen = (root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10-if00-port0").string();
    int rows = 0;
    // Scheduled before the trigger, because the dialog's modal loop holds trigger() until the
    // dialog is closed, and this code runs inside that loop.
    QTimer::singleShot(0, [&] {
      std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<SerialDeviceDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
          QTimer::singleShot(10, answer);
          return;
        }
        auto* list = dialog->findChild<QTreeWidget*>("deviceList");
        rows = list->topLevelItemCount();
        list->setCurrentItem(list->topLevelItem(0));
        // The index counts from 0, so 2 selects COM3.
        dialog->findChild<QComboBox*>("portChoice")->setCurrentIndex(2);
        dialog->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/serial_device_dialog.png"));
        dialog->findChild<QPushButton*>("okButton")->click();
      };
      answer();
    });
    Action(*panel, "actionChooseDevice")->trigger();
    QCOMPARE(rows, 3);  // the adapter by its name, the modem line, the built-in line
    QCOMPARE(Action(*panel, "action40055")->text(), QString::fromStdString("COM&3\t" + chosen));
    // Read in binary so that the CR LF expected after the entry is seen as it was written.
    std::ifstream settings(Path("ferlidanti.ini"), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(settings), std::istreambuf_iterator<char>()};
    QVERIFY2(text.find("COM3=" + chosen + "\r\n") != std::string::npos, text.c_str());
  }
};

}  // namespace ferli

// Creates the QApplication the widgets need and runs the slots. The .moc file is included below
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(ferli::TransferTest)
#include "transfer_qt_test.moc"
