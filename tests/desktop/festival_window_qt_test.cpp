// SPDX-License-Identifier: GPL-3.0-or-later
// "Festival auswerten…" on the offscreen platform: a folder read in the
// worker while the window thread goes on, its views and pages, the saves,
// and a picture of the window for a person to look at.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "festival_readouts.h"
#include "festival_window.h"
#include "panel_test_helpers.h"
#include "qt_text.h"

namespace ferli {

// Drives FestivalWindow through folders of register readouts written to temporary directories.
// Each test starts a read, turns the event loop until the result arrives, then checks the window
// by the object names of its widgets or by Summary(). The first test goes on to save both formats
// and grab pictures, so its later steps need the summary that its read left behind. The others
// reach the window through the panel's menu and give it an empty folder.
class FestivalWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readsInTheWorkerAndShowsTheViews() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = ToPath(dir.path()) + "/festival";
    test::WriteSmallFestival(folder);
    // A readout whose journal is emptied while its counters stay: this is what later yields the
    // red tenant row and the finding for Kasse 301.
    test::Register missing = test::Crepes();
    missing.device = 301;
    missing.tenant = "OHNE JOURNAL";
    missing.journal.clear();
    {
      // The inner block closes the stream, so the readout is fully on disk before the window reads
      // the folder.
      std::ofstream out(folder + "/missing_301.GOBD", std::ios::binary);
      out << test::Readout(missing);
    }

    FestivalWindow window;
    // One spy gathers the signals of all three jobs: index 0 is the read, 1 the xlsx save, 2 the
    // pdf save. It must be connected before Read starts.
    QSignalSpy finished(&window, &FestivalWindow::finished);
    // The window thread keeps turning while the worker reads.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // An interval of 0 fires on each turn of the event loop, so ticks counts turns made while
    // finished.wait() runs.
    ticker.start(0);
    window.Read(FromPath(folder));
    QVERIFY(window.Working());
    // The window has not been shown yet, so isVisible() would be false here; isVisibleTo asks
    // whether the bar would show along with the window.
    QVERIFY(window.findChild<QProgressBar*>(QStringLiteral("festivalProgress"))->isVisibleTo(&window));
    QVERIFY(finished.wait(10000));
    ticker.stop();
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(ticks > 0);
    QVERIFY(!window.Working());

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("festivalTabs"));
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
    QCOMPARE(names, QStringList({"Übersicht", "Mieter", "Kassen", "Bediener", "Artikel", "Theken", "Tage", "Stunden"}));
    auto* tenants = window.findChild<QTableWidget*>(QStringLiteral("festivalTableMieter"));
    QVERIFY(tenants != nullptr);
    QCOMPARE(tenants->item(0, 0)->text(), QStringLiteral("BIERSTAND MÜLLER"));
    QCOMPARE(tenants->item(0, 2)->text(), QStringLiteral("35,75"));
    // WriteSmallFestival yields three readouts and 301 makes four, yet only rows 0 to 2 are
    // tenants; row 3 is the total.
    QCOMPARE(tenants->item(2, 0)->text(), QStringLiteral("OHNE JOURNAL"));
    QCOMPARE(tenants->item(2, 0)->foreground().color(), QColor(Qt::red));
    QCOMPARE(tenants->item(3, 0)->text(), QStringLiteral("GESAMT"));
    auto* findings = window.findChild<QLabel*>(QStringLiteral("festivalFindings"));
    QVERIFY(findings->isVisibleTo(&window));
    QVERIFY(findings->text().contains(QStringLiteral("Kasse 301: das Journal erklärt die Zähler nicht")));
    auto* page = window.findChild<QLabel*>(QStringLiteral("festivalPage2"));
    QVERIFY(page != nullptr);
    QVERIFY(!page->pixmap().isNull());
    QCOMPARE(page->pixmap().width(), 794);

    // Both saves run in the worker as well. They are offered beside the
    // folder, named after it, and leave the folder as it was.
    auto* saveXlsx = window.findChild<QPushButton*>(QStringLiteral("festivalSaveXlsx"));
    QVERIFY(saveXlsx->isEnabled());
    // Taken before the saves, so that the comparison at the end shows any file a save left in the
    // folder.
    const QStringList readFiles = QDir(FromPath(folder)).entryList(QDir::Files);
    const QString xlsx = window.SavePathFor(QStringLiteral("xlsx"));
    QCOMPARE(xlsx, dir.filePath(QStringLiteral("festival-auswertung.xlsx")));
    window.SaveXlsx(xlsx);
    // Checked before the event loop turns again: the button must be off from the call itself, not
    // only once the worker reports.
    QVERIFY(!saveXlsx->isEnabled());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    const QString pdf = window.SavePathFor(QStringLiteral("pdf"));
    QCOMPARE(pdf, dir.filePath(QStringLiteral("festival-auswertung.pdf")));
    window.SavePdf(pdf);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(2).at(0).toBool(), true);
    QVERIFY(QFileInfo(xlsx).size() > 1000);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(QDir(FromPath(folder)).entryList(QDir::Files), readFiles);

    window.resize(1000, 760);
    window.show();
    QVERIFY(window.grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/festival_window.png")));
    tabs->setCurrentIndex(1);
    QVERIFY(window.grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/festival_window_tenants.png")));
  }

  // The menu command of the panel asks for the folder and reads it while
  // the panel goes on.
  void theMenuCommandOfThePanel() {
    QTemporaryDir dir;
    const std::string folder = ToPath(dir.path()) + "/festival";
    test::WriteSmallFestival(folder);
    ListedFileChooser chooser;
    auto panel = StartPanelIn(dir, chooser, ToPath(dir.path()) + "/none.fer");
    auto* action = panel->findChild<QAction*>(QStringLiteral("actionFestival"));
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), QStringLiteral("Festival auswerten…"));
    // The timer must run before trigger(), which does not return until the modal dialog closes. It
    // polls until the dialog is up and stops first, so the dialog is answered once.
    QTimer chooseFolder;
    connect(&chooseFolder, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        chooseFolder.stop();
        dialog->selectFile(FromPath(folder));
        // accept() is protected in QFileDialog, so it is invoked by name as a slot.
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
    chooseFolder.start(10);
    action->trigger();
    auto* window = panel->findChild<FestivalWindow*>(QStringLiteral("festivalWindow"));
    QVERIFY(window != nullptr);
    // The read began inside trigger(), before a spy could be attached, so the window's state is
    // polled instead of its signal.
    QVERIFY(QTest::qWaitFor([window] { return window->Summary() != nullptr && !window->Working(); }, 10000));
    QCOMPARE(window->Summary()->readouts.size(), std::size_t{3});
  }

  void aFolderWithoutReadoutsIsSaidSo() {
    QTemporaryDir dir;
    FestivalWindow window;
    QSignalSpy finished(&window, &FestivalWindow::finished);
    // The message box that says so is closed as soon as it shows.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    // Keeps firing through the box's own event loop; without it the box would wait for a click.
    closer.start(20);
    window.Read(dir.path());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(window.Summary() == nullptr);
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("festivalSavePdf"))->isEnabled());
  }
};

}  // namespace ferli

// The class is declared in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(ferli::FestivalWindowTest)
#include "festival_window_qt_test.moc"
