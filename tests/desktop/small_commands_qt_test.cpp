// SPDX-License-Identifier: GPL-3.0-or-later
// The smaller commands of the front panel's menu through the window: the
// options dialog and its settings file, the operator key dialog, sorting
// and centring followed by a save, the short help, the about box, and a
// programming that is verified against `ferli register` on a pty.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <iterator>

#include "about_dialog.h"
#include "archive_findings_dialog.h"
#include "desktop_app.h"
#include "device_text.h"
#include "front_panel.h"
#include "function_dispatcher.h"
#include "manifest.h"
#include "memory_areas.h"
#include "operator_key_dialog.h"
#include "panel_test_helpers.h"
#include "pc_clock.h"
#include "programming_accessors.h"
#include "programming_file.h"
#include "qt_text.h"
#include "register_fixture.h"
#include "register_image.h"
#include "settings_dialog.h"
#include "small_commands.h"

namespace ferli {

namespace {

// Feeds both the clock of this process and the `--clock` option of the register process, so that
// the two sides of the verified programming agree on the time.
constexpr const char* kClockText = "2024-05-01T10:00:00";

// Reads in binary mode so that CR LF and lone LF stay distinguishable. A file that cannot be
// opened gives an empty string, which then fails the caller's comparison.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs work on the next modal dialog of type T once it is open.
template <typename T>
void OnNextDialog(std::function<void(T*)> work) {
  // Has to be armed before the action is triggered: trigger() does not return while the dialog is
  // open, and the zero timer fires inside the dialog's own event loop. The lambda holds a copy of
  // work because it runs after this function has returned. While no modal dialog of type T is
  // active, it arms itself again.
  QTimer::singleShot(0, [work] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      OnNextDialog<T>(work);
      return;
    }
    // work has to close the dialog in the end, since the test goes on behind its trigger() only
    // after that.
    work(dialog);
  });
}

QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// The pictures are for looking at: one that cannot be saved gives a warning and does not fail the
// test.
void Shoot(QWidget* widget, const char* name) {
  if (!widget->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/") + name)) qWarning("no screenshot %s", name);
}

}  // namespace

// Qt Test runs initTestCase once and init before each test slot. Panels are locals of the tests,
// so they are gone before init replaces the folder they worked in.
class SmallCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::string Path(const char* name) const { return (folder_->path() + '/' + name).toStdString(); }

  // Writes the settings file first, because the panel is to start with these options. A second
  // call within a test overwrites the file, including what an earlier panel saved there.
  std::unique_ptr<FrontPanel> StartPanel(const std::string& settings, const std::string& file = kDefaultFilePath) {
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the panel starts.
    std::ofstream(Path("ferlidanti.ini"), std::ios::binary) << settings;
    return StartPanelIn(*folder_, chooser_, file, Path("root"));
  }
  // Gives null when the panel has no action of that name.
  static QAction* Action(FrontPanel& panel, const char* name) { return panel.findChild<QAction*>(name); }

  std::unique_ptr<QTemporaryDir> folder_;
  // Outlives the panels of the tests. A test fills in the answers after the panel has started,
  // just before the command that asks for a file.
  ListedFileChooser chooser_;

 private Q_SLOTS:
  void initTestCase() {
    SetPcClock([] { return *ParseClock(kClockText); });
    DesktopApp::SetDialogColours();
  }
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    // The sorting test writes "autosort.dat" without a folder, so the current folder has to be the
    // test's own; otherwise files of one test would reach the next.
    QDir::setCurrent(folder_->path());
  }

  // OK writes every option in its order with CR LF, the restore option stays
  // in force though its line goes, and the edits take no more than their
  // limits; the folder button puts the chosen folder into its edit.
  void optionsOkWritesTheSettingsInOrder() {
    // GOBD_PFAD is given without a closing slash on purpose: the folder picker is later offered
    // the same path with one.
    auto panel = StartPanel("RESTAURIEREN=JA\r\nLOESCHE_CSV=JA\r\nGOBD_PFAD=" + Path("alt") + "\r\n");
    QVERIFY(RestoreJournalOption());
    OnNextDialog<SettingsDialog>([this](SettingsDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Kategorie_FER"));
      QVERIFY(dialog->findChild<QRadioButton*>("radio1127")->isChecked() == false);
      QVERIFY(dialog->findChild<QRadioButton*>("radio1122")->isChecked());  // LOESCHE_CSV=JA
      dialog->findChild<QRadioButton*>("radio1119")->click();               // ZENTRIEREN JA
      dialog->findChild<QRadioButton*>("radio1127")->click();               // LOESCHE_CSV NEIN
      auto* text1 = dialog->findChild<QLineEdit*>("edit1113");
      text1->setFocus();
      // The text typed has 34 characters; the limit of 27 cuts it behind "GART". The limit counts
      // characters, not bytes: in the file the Ä takes two bytes, so that line's text is 28 bytes
      // long.
      QTest::keyClicks(text1, QStringLiteral("ÄPFEL & BIRNEN AUS DEM GARTEN 2024"));
      QCOMPARE(text1->text().size(), 27);
      auto* text3 = dialog->findChild<QLineEdit*>("edit1115");
      text3->setFocus();
      QTest::keyClicks(text3, QStringLiteral("Bis bald"));
      auto* gobd = dialog->findChild<QLineEdit*>("edit1116");
      QCOMPARE(gobd->maxLength(), 255);
      QString offered;
      // Stands in for the system's folder dialog, notes where it would have opened and answers at
      // once. It refers to a local of this lambda, so the button has to be clicked before the
      // lambda ends.
      dialog->SetFolderPicker([&offered, this](QWidget*, const QString& start) {
        offered = start;
        return QString::fromStdString(Path("archiv"));
      });
      dialog->findChild<QPushButton*>("folderButton")->click();
      QCOMPARE(offered, QString::fromStdString(Path("alt/")));
      QCOMPARE(gobd->text(), QString::fromStdString(Path("archiv")));
      Shoot(dialog, "options_dialog.png");
      dialog->findChild<QPushButton*>("okButton")->click();
    });
    Action(*panel, "action40062")->trigger();
    // Compares the whole file, so a missing, additional or misplaced line fails. An empty text
    // keeps its line, the folder gains a closing slash that the edit did not show, and an empty
    // second copy folder writes no line.
    QCOMPARE(
        QByteArray::fromStdString(Bytes(Path("ferlidanti.ini"))),
        QByteArray::fromStdString(
            "ZENTRIEREN=JA\r\nLOESCHE_FER=NEIN\r\nLOESCHE_TST=NEIN\r\nLOESCHE_CSV=NEIN\r\nDRUCKEN_IN_DATEI=NEIN\r\n"
            "VERM_TEXT_1=\xC3\x84PFEL & BIRNEN AUS DEM GART\r\nVERM_TEXT_2=\r\nVERM_TEXT_3=Bis bald\r\nGOBD_PFAD=" +
            Path("archiv/") + "\r\n"));
    QVERIFY(RestoreJournalOption());
    QVERIFY(panel->Session().Settings().centreHeadings);
  }

  // Abbrechen and closing the dialog leave settings and file byte for byte.
  void optionsAbbrechenLeavesTheFile() {
    // Mixes a lower-case value, LF and CR LF line ends, an empty line and a line that is no
    // option. Writing the options out in the form that OK uses would change these bytes.
    const std::string settings = "LOESCHE_FER=ja\nVERM_TEXT_2=alt\n\nsonst etwas\r\n";
    auto panel = StartPanel(settings);
    // A copy, not a reference, so that it still holds the old values after the dialog has closed.
    const ProgramSettings before = panel->Session().Settings();
    for (const bool close : {false, true}) {
      // Changes a button and a text first, so that there is something to discard on both ways out.
      OnNextDialog<SettingsDialog>([close](SettingsDialog* dialog) {
        dialog->findChild<QRadioButton*>("radio1120")->click();
        dialog->findChild<QLineEdit*>("edit1114")->setText(QStringLiteral("neu"));
        if (close) {
          dialog->close();
        } else {
          dialog->findChild<QPushButton*>("cancelButton")->click();
        }
      });
      Action(*panel, "action40062")->trigger();
      QCOMPARE(Bytes(Path("ferlidanti.ini")), settings);
      QCOMPARE(panel->Session().Settings().hideProgrammingFiles, before.hideProgrammingFiles);
      QCOMPARE(panel->Session().Settings().landlordTexts, before.landlordTexts);
    }
  }

  // A number that is no operator key keeps the dialog open with the
  // message; 5 is the operator key 5 held to the lock.
  void theOperatorDialogPresentsAValidKey() {
    auto panel = StartPanel("");
    // The operator is stored at index 0 but holds key 5. The dialog takes the key number, while
    // CurrentOperatorNumber gives the index; hence 5 is typed and 0 expected below.
    test::ProgramOperator(0, {.keyNumber = 5, .name = "CARLA"});
    test::FinishProgramming();
    panel->Session().RunCycle();
    // 0 and 32 lie just outside the range 1 to 31; "abc" is no number and gets a message of its
    // own.
    const std::vector<std::pair<QString, QString>> wrong = {
        {"0", "Geben Sie bitte eine ganze Zahl zwischen 1 und 31 ein."},
        {"32", "Geben Sie bitte eine ganze Zahl zwischen 1 und 31 ein."},
        {"abc", "Geben Sie bitte eine ganze Zahl ein."},
    };
    QStringList messages;
    bool stayedOpen = true;
    OnNextDialog<OperatorKeyDialog>([&](OperatorKeyDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Eingabe Bedienernummer"));
      auto* edit = dialog->findChild<QLineEdit*>("edit1102");
      QCOMPARE(edit->text(), QStringLiteral("1"));
      QCOMPARE(dialog->findChild<QLabel*>("label1101")->text(), QStringLiteral("Bedienerschlüssel"));
      Shoot(dialog, "operator_dialog.png");
      for (const auto& [typed, message] : wrong) {
        edit->setText(typed);
        QString shown;
        // Armed before the click, because the click returns only when the message box has been
        // answered; by then shown holds its text.
        AnswerNextMessageBox(QMessageBox::Ok, &shown);
        dialog->findChild<QPushButton*>("okButton")->click();
        messages << shown;
        // Gathers the result over the three inputs, so that one early closing is not hidden by a
        // later pass.
        stayedOpen = stayedOpen && dialog->isVisible();
      }
      // The refused inputs must not have changed the operator.
      QCOMPARE(CurrentOperatorNumber(), op::kTotalsOperator);
      edit->setText(QStringLiteral("5"));
      dialog->findChild<QPushButton*>("okButton")->click();
    });
    Action(*panel, "action40048")->trigger();
    QVERIFY(stayedOpen);
    QCOMPARE(messages, (QStringList{wrong[0].second, wrong[1].second, wrong[2].second}));
    QCOMPARE(CurrentOperatorNumber(), 0);
    // Waits for the display, which may follow the operator change only with a later register
    // cycle.
    QTRY_COMPARE(panel->findChild<QLabel*>("display2")->text().trimmed(), QStringLiteral("CARLA"));
  }

  // Sorting and centring change the programming data; a save right after
  // keeps what they changed.
  void sortingAndCentringAreKeptByASave() {
    auto panel = StartPanel("");
    test::ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, test::kNoPrice, test::kNoPrice}});
    test::ProgramArticle(1, {.key = 1, .name = "COLA", .prices = {190, test::kNoPrice, test::kNoPrice}});
    SetDeviceText(HeadingLine(0), prog::kTextSize, "HALLO");
    test::FinishProgramming();
    // Clears the mark left by the programming above, so that the next check shows that the sorting
    // set it. The same is done again before the centring.
    SetDataModified(false);
    std::ofstream("autosort.dat", std::ios::binary) << "; Getraenke\r\nCOLA$1\r\n";
    Action(*panel, "action40054")->trigger();
    QVERIFY(DataModified());
    // The sorting moves the key, not the article: COLA keeps index 1 and now lies on key 0, where
    // BIER was.
    QCOMPARE(ArticleOnKey(0), 1u);
    SetDataModified(false);
    Action(*panel, "action40060")->trigger();
    QVERIFY(DataModified());
    chooser_.answers = {Path("sortiert.fer")};
    Action(*panel, "action40003")->trigger();
    // Ends the first panel before the second starts, so that the checks below look at what was
    // loaded from the saved file.
    panel.reset();

    auto again = StartPanel("", Path("sortiert.fer"));
    QCOMPARE(again->findChild<QLabel*>("label1030")->text(), QStringLiteral("COLA"));
    QCOMPARE(again->findChild<QLabel*>("label1031")->text(), QStringLiteral("BIER"));
    // Compares the first 16 characters: 11 blanks and the 5 letters of HALLO. What follows them is
    // not checked.
    QCOMPARE(std::string(reinterpret_cast<const char*>(HeadingLine(0)), 16), std::string(11, ' ') + "HALLO");
  }

  // The short help comes under what the list holds, twice when asked twice.
  void theShortHelpTwiceShowsItTwice() {
    auto panel = StartPanel("");
    QStringList help;
    for (const std::string& line : ShortHelpLines()) help << FromPcText(line);
    // Pins the length of the help itself; without it an empty list would pass the comparison of
    // the doubled list.
    QCOMPARE(help.size(), 38);
    Action(*panel, "action40063")->trigger();
    Action(*panel, "action40063")->trigger();
    auto* list = panel->findChild<QListWidget*>("messageList");
    QVERIFY(list->isVisible());
    QCOMPARE(Lines(list), help + help);
    Shoot(panel.get(), "short_help.png");
  }

  // The about box: version, maker and licence, and the settings file in use.
  void theAboutBoxShowsTheVersion() {
    auto panel = StartPanel("");
    OnNextDialog<AboutDialog>([this](AboutDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Info über Ferlidanti"));
      QCOMPARE(dialog->findChild<QLabel*>("aboutLine1")->text(),
               QStringLiteral("Ferlidanti Version " FERLI_PROJECT_VERSION));
      QVERIFY(dialog->findChild<QLabel*>("aboutLine3")->text().contains(QStringLiteral("GPL-3.0-or-later")));
      QCOMPARE(dialog->findChild<QLabel*>("settingsPath")->text(), QString::fromStdString(Path("ferlidanti.ini")));
      Shoot(dialog, "about_dialog.png");
      dialog->findChild<QPushButton*>("okButton")->click();
    });
    Action(*panel, "action40004")->trigger();
  }

  // A damaged echo makes the PC send a byte the register took already: only
  // the readout after the programming finds the rate 1.0050.
  void aVerifiedProgrammingShowsADamagedEcho() {
    {
      // The seed panel lives in a block of its own, so that it is gone before the panel that sends
      // the file starts.
      auto seed = StartPanel("");
      SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
      // The rate is held in ten-thousandths: 10500 is 1.0500.
      SetExchangeRate(10500);
      SaveArea(Area::ExchangeRate);
      test::FinishProgramming();
      QCOMPARE(seed->Session().SaveFile(Path("kurs.fer")), 0);
    }
    QProcess macro;
    // The macro text gives the characters that will be sent, from which the position of the rate
    // can be found instead of being written down as a fixed number.
    macro.start(QStringLiteral(FERLI_BINARY),
                {"macro", "-o", QString::fromStdString(Path("kurs.tst")), QString::fromStdString(Path("kurs.fer"))});
    QVERIFY(macro.waitForFinished(10000));
    std::string typed = Bytes(Path("kurs.tst"));
    std::erase_if(typed, [](char c) { return c == '\r' || c == '\n'; });  // the line ends are not sent
    // With the match at rate, rate + 1 is the "1", rate + 2 the point and rate + 3 the first zero
    // behind it. Sent twice, that zero turns 1.0500 into 1.00500, of which four decimals give
    // 1.0050.
    const std::size_t rate = typed.find("e1.0500e");
    QVERIFY(rate != std::string::npos);

    QProcess line;
    // Two transfers: the programming and the readout that checks it. After them the register
    // process is expected to end by itself.
    line.start(QStringLiteral(FERLI_BINARY), {"--clock", kClockText, "register", "--pty", "--transfers", "2",
                                              "--damage-echo", QString::number(rate + 3)});
    // The register prints the name of its pty as its first line. It has to be read before the
    // panel starts, because it goes into the COM1 setting.
    QVERIFY(line.waitForReadyRead(10000));
    const QString device = QString::fromUtf8(line.readLine()).trimmed();
    auto panel = StartPanel("COM1=" + device.toStdString() + "\r\n", Path("kurs.fer"));
    QVERIFY(!Action(*panel, "actionVerify")->isEnabled());
    Action(*panel, "action40022")->trigger();
    QVERIFY(Action(*panel, "actionVerify")->isEnabled());
    Action(*panel, "actionVerify")->trigger();
    using Outcome = RegisterLink::Verification::Outcome;
    // Keeps the event loop running while the transfer goes on, for up to 60 seconds. Waiting just
    // for the end, and comparing the outcome afterwards, makes a wrong outcome show up as itself
    // and not as a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(panel->Link().LastVerification().outcome != Outcome::kRunning, 60000);
    QCOMPARE(panel->Link().LastVerification().outcome, Outcome::kDiffers);
    auto* messages = panel->findChild<QListWidget*>("messageList");
    QVERIFY(messages->isVisible());
    QVERIFY2(Lines(messages).contains(QStringLiteral("Kurs: gesendet 1,0500, Kasse 1,0050")),
             qPrintable(Lines(messages).join('\n')));
    Shoot(panel.get(), "verify_differs.png");
    // Waits for the process to end before its remaining output is searched; the first line was
    // already taken above.
    QVERIFY(line.waitForFinished(10000));
    QVERIFY(QString::fromUtf8(line.readAllStandardOutput()).contains(QStringLiteral("readout acknowledged")));
  }

  // "Archiv prüfen…" verifies the settings' readout folder and lists what it
  // found; the options dialog takes the second copy's folder.
  void archivPruefenListsTheFindings() {
    QDir(folder_->path()).mkdir(QStringLiteral("archiv"));
    std::ofstream(Path("archiv/TAG.csv"), std::ios::binary) << "UMSATZ";
    std::vector<std::string> digests;
    std::string reason;
    // Gives TAG.csv its manifest entry, so that the first pass below starts from a folder without
    // findings.
    QVERIFY(RecordInManifest(Path("archiv"), {"TAG.csv"}, digests, reason));
    auto panel = StartPanel("GOBD_PFAD=" + Path("archiv") + "\r\n");
    QAction* verify = Action(*panel, "action40070");
    QVERIFY(verify != nullptr);
    QCOMPARE(verify->text(), QStringLiteral("&Archiv prüfen…"));
    // The order matters: the added file stays in the folder. Both passes use the same panel, so
    // the second one also shows that the command checks the folder anew.
    for (const bool tampered : {false, true}) {
      if (tampered) std::ofstream(Path("archiv/NACHTRAG.csv"), std::ios::binary) << "MEHR";
      QString summary;
      QStringList findings;
      OnNextDialog<ArchiveFindingsDialog>([&](ArchiveFindingsDialog* dialog) {
        summary = dialog->findChild<QLabel*>("archiveSummary")->text();
        findings = Lines(dialog->findChild<QListWidget*>("archiveFindings"));
        if (tampered) Shoot(dialog, "archive_findings.png");
        dialog->findChild<QPushButton*>("okButton")->click();
      });
      verify->trigger();
      if (!tampered) {
        // Compares just the beginning, up to where the sentence goes on with the place, as that
        // differs from run to run.
        QVERIFY2(summary.startsWith(QStringLiteral("Alles in Ordnung: 1 Eintrag in ")), qPrintable(summary));
        QVERIFY(findings.isEmpty());
      } else {
        QVERIFY2(summary.startsWith(QStringLiteral("1 Befund in ")), qPrintable(summary));
        QCOMPARE(findings, QStringList{QStringLiteral("NACHTRAG.csv: hat keinen Eintrag in SHA256SUMS")});
      }
    }

    OnNextDialog<SettingsDialog>([this](SettingsDialog* dialog) {
      auto* copy = dialog->findChild<QLineEdit*>("edit1117");
      QCOMPARE(copy->text(), QString());
      dialog->SetFolderPicker([this](QWidget*, const QString&) { return QString::fromStdString(Path("stick")); });
      dialog->findChild<QPushButton*>("copyFolderButton")->click();
      QCOMPARE(copy->text(), QString::fromStdString(Path("stick")));
      dialog->findChild<QPushButton*>("okButton")->click();
    });
    Action(*panel, "action40062")->trigger();
    QCOMPARE(panel->Session().Settings().copyFolder, Path("stick"));
    // The leading line end shows that the option starts a line of its own. Unlike GOBD_PFAD, this
    // folder is written without a closing slash.
    QVERIFY(Bytes(Path("ferlidanti.ini")).find("\r\nGOBD_SICHERUNG=" + Path("stick") + "\r\n") != std::string::npos);
  }
};

}  // namespace ferli

// Supplies main with a QApplication. The class with Q_OBJECT is declared in a .cpp file, so the
// code moc generates for it has to be included below.
QTEST_MAIN(ferli::SmallCommandsTest)
#include "small_commands_qt_test.moc"
