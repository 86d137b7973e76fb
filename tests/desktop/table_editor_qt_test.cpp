// SPDX-License-Identifier: GPL-3.0-or-later
// The article table editor driven through Qt's event path on the
// offscreen platform: one editor at a time, the grayed menu and the
// keyboard kept from the register while it is open, the cell formats,
// typing, copy and paste, applying the table against the library's own
// apply and against `ferli table apply`,
// refusals with their boxes, and a picture of the editor.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <iterator>

#include "article_table_delegate.h"
#include "article_table_grid.h"
#include "article_table_window.h"
#include "file_menu.h"
#include "front_panel.h"
#include "function_dispatcher.h"
#include "pc_clock.h"
#include "programmed_register.h"
#include "programming_accessors.h"
#include "register_image.h"
#include "table_apply.h"

namespace ferli {

namespace {

// The delegate's style option of a cell, as it is drawn.
class DelegateProbe : public ArticleTableDelegate {
 public:
  QStyleOptionViewItem OptionOf(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option;
  }
};

// The PC clock of every test; `ferli` is run with it too.
constexpr const char* kClock = "2024-05-01T10:00:00";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class TableEditorTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FrontPanel> StartPanel(const std::string& file = kDefaultFilePath) {
    const std::string folder = folder_->path().toStdString();
    auto panel = std::make_unique<FrontPanel>(
        FrontPanelSetup{folder, folder + "/ferlidanti.ini", nullptr, folder + "/panel.ini"});
    panel->Start(file);
    panel->show();
    if (!QTest::qWaitFor([&panel] { return !panel->Session().RefreshPending(); }, 5000)) qWarning("no first tick");
    return panel;
  }
  // A panel on a register that fills every sheet, saved as "every.fer".
  std::unique_ptr<FrontPanel> StartProgrammedPanel() {
    auto panel = StartPanel();
    test::ProgramRegisterForEverySheet();
    if (panel->Session().SaveFile(Path("every.fer")) != 0) qWarning("not saved");
    return StartPanel(Path("every.fer"));
  }
  // Opens the editor through the menu; its boxes are recorded and its
  // questions answered with answer_.
  ArticleTableWindow* OpenEditor(FrontPanel& panel, bool recordBoxes = true) {
    panel.findChild<QAction*>("action40005")->trigger();
    auto* editor = panel.findChild<ArticleTableWindow*>();
    if (editor == nullptr || !recordBoxes) return editor;
    boxes_.clear();
    questions_.clear();
    editor->SetBoxes([this](QWidget*, const QString& text) { boxes_ << text; },
                     [this](QWidget*, const QString& text) {
                       questions_ << text;
                       return answer_;
                     });
    return editor;
  }
  static bool ProgrammingGrayed(FrontPanel& panel) {
    return !panel.findChild<QMenu*>("menuProgrammieren")->menuAction()->isEnabled();
  }
  static QString Display2(FrontPanel& panel) { return panel.findChild<QLabel*>("display2")->text(); }
  static void TypeOnPanel(FrontPanel& panel, Qt::Key key, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, panel.centralWidget(), key, text, Qt::NoModifier);
  }
  // The keys go where the keyboard focus is: the table, or the editor a
  // key opened in a cell.
  static QWidget* KeyTarget(ArticleTableGrid& grid) {
    if (grid.Editing()) {
      for (auto* editor : grid.viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) return editor;
      }
    }
    return &grid;
  }
  static void Type(ArticleTableGrid& grid, const QString& text) {
    for (const QChar c : text) QTest::keyClick(KeyTarget(grid), c.toLatin1());
  }
  // Types text into a cell and confirms it with Enter, as a user does.
  static void TypeIntoCell(ArticleTableGrid& grid, int row, int column, const QString& text) {
    grid.setCurrentCell(row, column);
    Type(grid, text);
    QTest::keyClick(KeyTarget(grid), Qt::Key_Return);
    QTRY_VERIFY(!grid.Editing());
  }
  static void CloseWithTheWindowButton(QWidget* window) {
    QCloseEvent close;
    QApplication::sendEvent(window->windowHandle(), &close);
  }
  std::string Path(const char* name) const { return (folder_->path() + '/' + name).toStdString(); }

  std::unique_ptr<QTemporaryDir> folder_;
  QStringList boxes_;
  QStringList questions_;
  bool answer_ = true;

 private Q_SLOTS:
  void initTestCase() {
    SetPcClock([] { return *ParseClock(kClock); });
  }
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(folder_->path());
    answer_ = true;
  }

  // A second command leaves one editor; "Programmieren" is grayed while it
  // is open and comes back however it is closed: "Verlassen" without
  // changes at once, the window's close button after a question about the
  // changes.
  void oneEditorGraysProgrammingUntilItCloses() {
    auto panel = StartPanel();
    QVERIFY(!ProgrammingGrayed(*panel));
    QPointer<ArticleTableWindow> editor = OpenEditor(*panel);
    QVERIFY(editor);
    panel->findChild<QAction*>("action40005")->trigger();
    QCOMPARE(panel->findChildren<ArticleTableWindow*>().size(), 1);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->isWindow());
    QVERIFY(!editor->isModal());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Artikel programmieren"));
    QCOMPARE(editor->findChild<QAction*>("action40006")->text(), QStringLiteral("&Daten übernehmen"));
    QCOMPARE(editor->findChild<QAction*>("action40007")->text(), QStringLiteral("&Verlassen"));
    QVERIFY(ProgrammingGrayed(*panel));

    editor->findChild<QAction*>("action40007")->trigger();
    QTRY_VERIFY(editor.isNull());
    QVERIFY(questions_.isEmpty());
    QVERIFY(!ProgrammingGrayed(*panel));

    editor = OpenEditor(*panel);
    QVERIFY(ProgrammingGrayed(*panel));
    editor->Grid().setCurrentCell(2, 1);
    Type(editor->Grid(), "COLA");  // typed, not confirmed
    answer_ = false;
    CloseWithTheWindowButton(editor);
    QCOMPARE(questions_, QStringList{"Änderungen verwerfen?"});
    QVERIFY(editor->isVisible());
    QVERIFY(ProgrammingGrayed(*panel));
    answer_ = true;
    CloseWithTheWindowButton(editor);
    QTRY_VERIFY(editor.isNull());
    QVERIFY(!ProgrammingGrayed(*panel));
    QCOMPARE(panel->findChild<QLabel*>("label1032")->text(), QString());  // nothing applied

    // Closing the program asks about the table's changes too.
    editor = OpenEditor(*panel);
    Type(editor->Grid(), "COLA");
    answer_ = false;
    QVERIFY(!panel->close());
    QVERIFY(editor->isVisible());
    QCOMPARE(questions_, QStringList{"Änderungen verwerfen?"});
  }

  // While the editor is open typed keys edit the table and the register
  // does not see the panel's keyboard, but clicks on the panel still work;
  // after closing, the keyboard reaches the register again.
  void typedKeysGoToTheTableAndBackToTheRegisterAfterClosing() {
    auto panel = StartPanel();
    const QString before = Display2(*panel);
    QPointer<ArticleTableWindow> editor = OpenEditor(*panel);
    ArticleTableGrid& grid = editor->Grid();
    TypeOnPanel(*panel, Qt::Key_7, "7");
    QCOMPARE(Display2(*panel), before);

    TypeIntoCell(grid, 2, 2, "12,5");
    QCOMPARE(grid.item(2, 2)->text(), QStringLiteral("12,5"));
    QCOMPARE(grid.currentRow(), 3);  // Enter moves down
    grid.setCurrentCell(4, 1);
    Type(grid, "ab");
    QTest::keyClick(KeyTarget(grid), Qt::Key_Tab);
    QTRY_VERIFY(!grid.Editing());
    QCOMPARE(grid.item(4, 1)->text(), QStringLiteral("ab"));
    QCOMPARE(grid.currentColumn(), 2);  // Tab moves right
    Type(grid, "x");                    // typing replaces what the cell held
    QCOMPARE(grid.Texts().At(4, 2), "x");
    QCOMPARE(grid.item(1, 0)->flags() & Qt::ItemIsEditable, Qt::ItemFlags{});

    QTest::mouseClick(panel->findChild<QAbstractButton*>("key1070"), Qt::LeftButton);
    const QString clicked = Display2(*panel);
    QVERIFY(clicked != before);
    answer_ = true;
    editor->close();
    QTRY_VERIFY(editor.isNull());
    TypeOnPanel(*panel, Qt::Key_7, "7");
    QVERIFY(Display2(*panel) != clicked);
  }

  // Spot checks of each format class, the read-only titles and the title
  // column's width.
  void cellsAreDrawnAsTheirFormatSays() {
    auto panel = StartProgrammedPanel();
    ArticleTableGrid& grid = OpenEditor(*panel)->Grid();
    struct Cell {
      int row, column;
      Qt::Alignment horizontal;
      bool wrapped;
    };
    const Cell cells[] = {
        {0, 1, Qt::AlignLeft, true},       {0, 8, Qt::AlignLeft, true},      {0, 2, Qt::AlignHCenter, true},
        {0, 10, Qt::AlignHCenter, true},   {1, 0, Qt::AlignLeft, false},     {1, 1, Qt::AlignLeft, false},
        {15, 8, Qt::AlignLeft, false},     {3, 3, Qt::AlignHCenter, true},   {30, 5, Qt::AlignHCenter, true},
        {1, 9, Qt::AlignHCenter, true},    {1, 6, Qt::AlignHCenter, false},  {2, 7, Qt::AlignHCenter, false},
        {30, 10, Qt::AlignHCenter, false}, {33, 1, Qt::AlignLeft, false},    {36, 0, Qt::AlignLeft, false},
        {37, 1, Qt::AlignHCenter, false},  {56, 0, Qt::AlignLeft, false},    {39, 0, Qt::AlignLeft, false},
        {39, 3, Qt::AlignHCenter, false},  {40, 4, Qt::AlignHCenter, false}, {42, 1, Qt::AlignLeft, false},
        {44, 1, Qt::AlignLeft, false},     {44, 2, Qt::AlignHCenter, false}, {54, 5, Qt::AlignHCenter, false},
        {62, 3, Qt::AlignHCenter, false},  {63, 2, Qt::AlignHCenter, false}, {63, 0, Qt::AlignLeft, false},
        {66, 1, Qt::AlignLeft, false},     {78, 1, Qt::AlignLeft, false},    {82, 0, Qt::AlignLeft, false},
    };
    DelegateProbe probe;
    for (const Cell& cell : cells) {
      const QStyleOptionViewItem option = probe.OptionOf(grid.model()->index(cell.row, cell.column));
      const QByteArray where = QByteArray::number(cell.row) + "," + QByteArray::number(cell.column);
      QVERIFY2((option.displayAlignment & Qt::AlignHorizontal_Mask) == cell.horizontal, where);
      QVERIFY2(option.features.testFlag(QStyleOptionViewItem::WrapText) == cell.wrapped, where);
      QVERIFY2((option.textElideMode == Qt::ElideRight) == !cell.wrapped, where);
      if (!cell.wrapped) QVERIFY2(option.displayAlignment & Qt::AlignVCenter, where);
    }
    for (int row = 0; row < kTableRows; ++row) {
      QVERIFY(!(grid.item(row, 0)->flags() & Qt::ItemIsEditable));
      QVERIFY(grid.item(row, 1)->flags() & Qt::ItemIsEditable);
    }
    QCOMPARE(grid.item(1, 0)->text(), QStringLiteral("Artikel  1"));
    QCOMPARE(grid.columnWidth(0), static_cast<QAbstractItemView&>(grid).sizeHintForColumn(0) * 3 / 2);
    QVERIFY(grid.rowHeight(0) > grid.rowHeight(1));  // "Druck" over "(0,1,2)"
    // The titles stand still when the table scrolls sideways.
    auto* titles = grid.findChild<QTableView*>("fixedColumn");
    QVERIFY(titles != nullptr && titles->isVisible());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QCOMPARE(titles->geometry().left(), grid.viewport()->geometry().left());
    QCOMPARE(titles->width(), grid.columnWidth(0));
  }

  // A range pasted from a spreadsheet lands from the current cell on; a
  // copied range is tab-separated text; cells keep whatever they are given.
  void copyAndPasteOfCellRanges() {
    auto panel = StartPanel();
    ArticleTableGrid& grid = OpenEditor(*panel)->Grid();
    QApplication::clipboard()->setText(QStringLiteral("WEIN\t4,50\t\t3,90\r\nSAFT\t2\r\n"));
    grid.setCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    const TableGrid texts = grid.Texts();
    QCOMPARE(texts.At(2, 1), "WEIN");
    QCOMPARE(texts.At(2, 2), "4,50");
    QCOMPARE(texts.At(2, 3), "");
    QCOMPARE(texts.At(2, 4), "3,90");
    QCOMPARE(texts.At(3, 1), "SAFT");
    QCOMPARE(texts.At(3, 2), "2");
    QCOMPARE(texts.At(3, 3), "");  // the empty row of the register stays as it was
    QCOMPARE(texts.At(4, 1), "");

    grid.setCurrentCell(2, 1);
    grid.setRangeSelected({2, 1, 3, 2}, true);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("WEIN\t4,50\nSAFT\t2\n"));

    // Megabytes, control characters, a character without a Windows-1252
    // form: kept for the checks to judge; the window goes on drawing.
    const QString huge(3 << 20, QLatin1Char('9'));
    QApplication::clipboard()->setText(huge + QStringLiteral("\t\u0001\u007F\u00E4\u20AC\u4E2D"));
    grid.setCurrentCell(80, 9);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid.item(80, 9)->text().size(), huge.size());
    QCOMPARE(grid.Texts().At(80, 10), "\x01\x7F\xC3\xA4\xE2\x82\xAC\xE4\xB8\xAD");
    QVERIFY(!grid.window()->grab().isNull());
  }

  // Edits typed and pasted in the window and applied there give the same
  // register as the library's apply of the same edits to the grid texts.
  void anApplyFromTheWindowGivesWhatTheLibraryGives() {
    auto panel = StartProgrammedPanel();
    const auto edit = [](auto&& set) {
      set(5, 1, "LIMO");
      set(5, 2, "2,20");
      set(5, 7, "3");
      set(35, 1, "AM SEE");
      set(47, 1, "DORA");
      set(47, 2, "9");
      set(56, 1, "10,5");
    };
    TableGrid grid = TableTexts([] {
      ArticleTableData data;
      FillTableData(data);
      return data;
    }());
    edit([&grid](int row, int column, const char* text) { grid.At(row, column) = text; });
    QCOMPARE(ApplyTableTexts(panel->Session(), grid, nullptr), kApplied);
    QCOMPARE(panel->Session().SaveFile(Path("library.fer")), 0);

    panel = StartPanel(Path("every.fer"));
    QPointer<ArticleTableWindow> editor = OpenEditor(*panel, false);  // the program's own boxes
    SetDataModified(false);
    ArticleTableGrid& cells = editor->Grid();
    edit([&cells](int row, int column, const char* text) {
      if (column == 2) {  // prices and key numbers come pasted
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        cells.setCurrentCell(row, column);
        QTest::keyClick(&cells, Qt::Key_V, Qt::ControlModifier);
      } else {
        TypeIntoCell(cells, row, column, QString::fromLatin1(text));
      }
    });
    cells.setCurrentCell(57, 1);
    Type(cells, " ");  // the separator row edited, not confirmed
    QString title, text;
    QTimer::singleShot(0, [&title, &text] {
      std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
          QTimer::singleShot(10, answer);
          return;
        }
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
      };
      answer();
    });
    editor->findChild<QAction*>("action40006")->trigger();
    QCOMPARE(title, QStringLiteral("Ferlidanti"));
    QCOMPARE(text, QStringLiteral("Daten wurden übernommen!"));
    QTRY_VERIFY(editor.isNull());
    QVERIFY(DataModified());
    QCOMPARE(panel->findChild<QLabel*>("label1034")->text(), QStringLiteral("LIMO"));
    QVERIFY(!ProgrammingGrayed(*panel));
    QCOMPARE(panel->Session().SaveFile(Path("window.fer")), 0);
    QVERIFY(FileBytes(Path("window.fer")) == FileBytes(Path("library.fer")));
    QVERIFY(FileBytes(Path("window.fer")) != FileBytes(Path("every.fer")));
  }

  // One test drives both: the same cell edits typed and pasted into the
  // window and applied there, and applied by `ferli table apply` to the
  // same file, give the same messages in the same order and, when applied,
  // the same saved bytes; a refused table saves nothing on either road.
  void theWindowAndFerliTableApplyAgree() {
    struct CellEdit {
      int row;
      int column;
      const char* text;
      bool pasted;
    };
    struct Case {
      const char* name;
      std::vector<CellEdit> edits;
      QStringList messages;
    };
    const std::vector<Case> cases = {
        {"applied",
         {{5, 1, "Limo", false},
          {5, 2, "2,20", true},
          {5, 7, "3", false},
          {6, 1, "DEL", false},
          {35, 1, "am See", false},
          {47, 1, "Dora", false},
          {47, 2, "9", true},
          {56, 1, "10,5", false},
          {63, 3, "1,25", true}},
         {"Daten wurden übernommen!"}},
        {"refused",
         {{4, 2, "700", true}, {4, 6, "5", false}, {4, 7, "x", false}, {5, 2, "1,2,3", false}},
         {"Artikel 4 Preis 1 zu groß", "Artikel 4 Bondruck nur Werte 0, 1 oder 2 möglich!",
          "Artikel 4 für Theke nur Zifferneingabe zulässig!"}},
    };
    StartProgrammedPanel();
    for (const Case& c : cases) {
      const QByteArray name(c.name);
      // ferli's road: the export of the file with the cells replaced.
      const std::string ferliFile = Path((name + "-ferli.fer").constData());
      QStringList ferliMessages;
      {
        QProcess exporting;
        exporting.start(QStringLiteral(FERLI_BINARY),
                        {QStringLiteral("table"), QStringLiteral("export"), QString::fromStdString(Path("every.fer"))});
        QVERIFY2(exporting.waitForFinished(10000) && exporting.exitCode() == 0, name);
        QList<QStringList> cells;
        for (const QString& line : QString::fromUtf8(exporting.readAllStandardOutput()).split('\n')) {
          cells << line.split('\t');
        }
        for (const CellEdit& edit : c.edits) cells[edit.row][edit.column] = QString::fromLatin1(edit.text);
        QStringList lines;
        for (const QStringList& row : cells) lines << row.join('\t');
        const std::string table = Path("edits.tsv");
        std::ofstream(table, std::ios::binary) << lines.join('\n').toStdString();
        QProcess applying;
        applying.start(QStringLiteral(FERLI_BINARY),
                       {QStringLiteral("--clock"), QString::fromLatin1(kClock), QStringLiteral("table"),
                        QStringLiteral("apply"), QStringLiteral("--save"), QString::fromStdString(ferliFile),
                        QString::fromStdString(table), QString::fromStdString(Path("every.fer"))});
        QVERIFY2(applying.waitForFinished(10000), name);
        QCOMPARE(applying.exitCode(), c.messages.size() == 1 ? 0 : 1);
        for (const QByteArray& output : {applying.readAllStandardOutput(), applying.readAllStandardError()}) {
          ferliMessages << QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
        }
      }
      QCOMPARE(ferliMessages, c.messages);

      // The window's road on the same file.
      auto panel = StartPanel(Path("every.fer"));
      QPointer<ArticleTableWindow> editor = OpenEditor(*panel);
      ArticleTableGrid& cells = editor->Grid();
      for (const CellEdit& edit : c.edits) {
        if (edit.pasted) {
          QApplication::clipboard()->setText(QString::fromLatin1(edit.text));
          cells.setCurrentCell(edit.row, edit.column);
          QTest::keyClick(&cells, Qt::Key_V, Qt::ControlModifier);
        } else {
          TypeIntoCell(cells, edit.row, edit.column, QString::fromLatin1(edit.text));
        }
      }
      editor->findChild<QAction*>("action40006")->trigger();
      QCOMPARE(boxes_, ferliMessages);
      if (c.messages.size() == 1) {
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(!panel->Session().RefreshPending());  // the register cycle the apply asked for
        QCOMPARE(panel->Session().SaveFile(Path("window.fer")), 0);
        const std::string saved = FileBytes(Path("window.fer"));
        QVERIFY2(saved == FileBytes(ferliFile), name);
        QVERIFY2(saved != FileBytes(Path("every.fer")), name);
      } else {
        QVERIFY(editor->isVisible());
        QVERIFY2(!QFile::exists(QString::fromStdString(ferliFile)), name);
        editor->close();
      }
    }
  }

  // A refused table shows one box per message, stays open with the user's
  // input and selects the first cell named, scrolled into view.
  void aRefusedTableShowsItsBoxesAndSelectsTheCell() {
    auto panel = StartProgrammedPanel();
    QPointer<ArticleTableWindow> editor = OpenEditor(*panel);
    ArticleTableGrid& grid = editor->Grid();
    grid.scrollToTop();
    TypeIntoCell(grid, 50, 2, "99");
    TypeIntoCell(grid, 50, 3, "1,2,3");
    TypeIntoCell(grid, 51, 4, "7");  // a later row: the check stopped before it
    grid.scrollToTop();
    editor->findChild<QAction*>("action40006")->trigger();
    QCOMPARE(boxes_, (QStringList{"Schlüsselnummer nur von 1 bis 31 möglich!", "Preisstufe zu viele Kommas"}));
    QVERIFY(editor->isVisible());
    QCOMPARE(grid.currentRow(), 50);
    QCOMPARE(grid.currentColumn(), 2);
    QVERIFY(grid.viewport()->rect().contains(grid.visualItemRect(grid.item(50, 2))));
    QCOMPARE(grid.item(50, 3)->text(), QStringLiteral("1,2,3"));

    // A refusal found by the apply names its row too.
    TypeIntoCell(grid, 50, 2, "3");
    TypeIntoCell(grid, 50, 3, "2");
    TypeIntoCell(grid, 51, 4, "1");
    TypeIntoCell(grid, 9, 1, "Bier 0.5l");
    TypeIntoCell(grid, 9, 2, "1");
    grid.scrollToBottom();
    editor->findChild<QAction*>("action40006")->trigger();
    QCOMPARE(boxes_.mid(2), QStringList{"Artikel 9 doppelt vorhanden"});
    QVERIFY(editor->isVisible());
    QCOMPARE(grid.currentRow(), 9);
    QCOMPARE(grid.currentColumn(), 1);
  }

  // A pasted character that the register's character set lacks is refused
  // in its cell's message, as `ferli table apply` refuses it; nothing is
  // taken as "?".
  void aCharacterTheRegisterLacksIsRefusedInItsCell() {
    auto panel = StartProgrammedPanel();
    const std::string before = panel->Session().SaveFile(Path("before.fer")) == 0 ? FileBytes(Path("before.fer")) : "";
    QPointer<ArticleTableWindow> editor = OpenEditor(*panel);
    ArticleTableGrid& grid = editor->Grid();
    QApplication::clipboard()->setText(QStringLiteral("TEL \U0001F600 \u20AC"));
    grid.setCurrentCell(70, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QApplication::clipboard()->setText(QStringLiteral("BIER\U0001F600"));
    grid.setCurrentCell(5, 1);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    grid.setCurrentCell(0, 1);
    editor->findChild<QAction*>("action40006")->trigger();
    QCOMPARE(boxes_, QStringList{"Zeile 6 (Artikel  5), Spalte 2: Zeichen U+1F600 nicht im Zeichensatz der Tabelle "
                                 "(Windows-1252)"});
    QVERIFY(editor->isVisible());
    QCOMPARE(grid.currentRow(), 5);
    QCOMPARE(grid.currentColumn(), 1);
    QCOMPARE(panel->Session().SaveFile(Path("after.fer")), 0);
    QVERIFY(FileBytes(Path("after.fer")) == before);
    editor->close();
  }

  // The editor on a fully programmed register; the time from the command
  // to the drawn table is printed.
  void pictureOfTheEditor() {
    auto panel = StartProgrammedPanel();
    QElapsedTimer timer;
    timer.start();
    ArticleTableWindow* editor = OpenEditor(*panel);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    editor->repaint();
    qInfo("command to the drawn table: %lld ms", static_cast<long long>(timer.elapsed()));
    // The picture shows every column, whatever the test screen's size.
    const ArticleTableGrid& grid = editor->Grid();
    int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < kTableColumns; ++column) width += grid.columnWidth(column);
    editor->resize(width, 560);
    QVERIFY(editor->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/article_table.png")));
    editor->Grid().scrollToItem(grid.item(31, 0), QAbstractItemView::PositionAtTop);
    QVERIFY(editor->grab().save(QStringLiteral(FERLI_SCREENSHOT_DIR "/article_table_lower.png")));
  }
};

}  // namespace ferli

QTEST_MAIN(ferli::TableEditorTest)
#include "table_editor_qt_test.moc"
