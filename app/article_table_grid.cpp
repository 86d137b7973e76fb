// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "article_table_delegate.h"
#include "fixed_column_view.h"
#include "program_texts.h"
#include "qt_text.h"
#include "table_clipboard.h"

namespace ferli {

namespace {

// An editable table over QTableWidget whose items hold the texts. ShowTexts replaces all items and
// clears the changed mark; after that an itemChanged signal sets it, whether the change came from
// typing, pasting or clearing. Texts and HasChanges first commit an open editor, so a caller sees
// what is on the screen. Keys handled here go through the clipboard helpers or move the current
// cell, and the rest go to the base class. Columns below this constant hold titles and are kept
// from editing, clearing and pasting.
constexpr int kFirstEditableColumn = 1;

Qt::Alignment AlignmentOf(CellFormat format) {
  switch (format) {
    case CellFormat::kSingleLineLeft: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellFormat::kSingleLineCentred: return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellFormat::kWrappedLeft: return Qt::AlignLeft | Qt::AlignTop;
    case CellFormat::kWrappedCentred: return Qt::AlignHCenter | Qt::AlignTop;
  }
  // Reached only by a value that no case names; it is then aligned like kSingleLineLeft.
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ArticleTableGrid::ArticleTableGrid(QWidget* parent) : QTableWidget(kTableRows, kTableColumns, parent) {
  setObjectName(QStringLiteral("articleTable"));
  setAccessibleName(FromText(texts::table_window::kGrid));
  // A view does not own its delegate, so the grid is made its parent and deletes it.
  setItemDelegate(new ArticleTableDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(true);
  setTabKeyNavigation(true);
  fixedColumn_ = new FixedColumnView(this);
  // The second view gets a delegate of its own: Qt warns against sharing one between views, since
  // each would react to the editor signals meant for the other.
  fixedColumn_->setItemDelegate(new ArticleTableDelegate(fixedColumn_));
  // Setting a cell to the text it already has emits no itemChanged, so confirming an unaltered
  // cell leaves the mark as it was.
  connect(this, &QTableWidget::itemChanged, this, [this] { changed_ = true; });
}

QTableWidgetItem* ArticleTableGrid::MakeItem(int row, int column, const QString& text) const {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(AlignmentOf(FormatOfCell(row, column)));
  if (column < kFirstEditableColumn) {
    // Leaving out ItemIsEditable keeps the editor shut, while the title can still be selected and
    // copied.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setBackground(palette().button());
    item->setForeground(palette().buttonText());
  }
  return item;
}

void ArticleTableGrid::ShowTexts(const TableGrid& grid) {
  {
    // Filling the table would otherwise emit itemChanged for the cells as they are set.
    const QSignalBlocker quiet(this);
    for (int row = 0; row < kTableRows; ++row) {
      for (int column = 0; column < kTableColumns; ++column) {
        // setItem takes ownership of the new item and deletes the one it replaces, so ShowTexts
        // can be called again.
        setItem(row, column, MakeItem(row, column, FromPcText(grid.At(row, column))));
      }
    }
  }
  resizeColumnsToContents();
  resizeRowsToContents();
  // Gives the title column half its width again, after the fit to contents: 80 pixels become 120.
  // Follow comes after this, when the sizes are final.
  setColumnWidth(0, columnWidth(0) * 3 / 2);
  fixedColumn_->Follow();
  setCurrentCell(1, kFirstEditableColumn);
  changed_ = false;
}

// A text typed into a cell and not yet confirmed is taken as if confirmed.
void ArticleTableGrid::FinishEditing() {
  if (!Editing()) return;
  // For an index being edited, indexWidget returns the open editor.
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr) return;
  // Commit before closing: closing alone would drop the typed text. The commit emits itemChanged
  // if the text differs, which is how HasChanges learns of it.
  commitData(editor);
  QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TableGrid ArticleTableGrid::Texts() {
  FinishEditing();
  TableGrid grid;
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < kTableColumns; ++column) {
      const QTableWidgetItem* cell = item(row, column);
      // A cell without an item keeps the value a fresh TableGrid gives it.
      if (cell != nullptr) grid.At(row, column) = cell->text().toStdString();
    }
  }
  return grid;
}

bool ArticleTableGrid::HasChanges() {
  FinishEditing();
  return changed_;
}

void ArticleTableGrid::SelectCell(int row, int column) {
  setCurrentCell(row, column);
  if (QTableWidgetItem* cell = item(row, column)) scrollToItem(cell, QAbstractItemView::EnsureVisible);
  setFocus();
}

QString ArticleTableGrid::SelectedText() const {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  // Starts from the current cell, used when nothing is selected. Without a current cell row and
  // column are -1, and the check below returns an empty text.
  QTableWidgetSelectionRange range(currentRow(), currentColumn(), currentRow(), currentColumn());
  if (!ranges.isEmpty()) range = ranges.constFirst();
  if (range.topRow() < 0 || range.leftColumn() < 0) return {};
  CellRows rows;
  for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
      const QTableWidgetItem* cell = item(row, column);
      cells.push_back(cell != nullptr ? cell->text().toStdString() : std::string());
    }
  }
  return QString::fromStdString(TabSeparatedText(rows));
}

void ArticleTableGrid::PasteText(const QString& text) {
  // Without a current cell the row and column are -1, and pasting starts at the top left.
  const int startRow = std::max(currentRow(), 0);
  const int startColumn = std::max(currentColumn(), 0);
  const CellRows rows = ParseTabSeparated(text.toStdString(), kTableRows, kTableColumns);
  const std::vector<PastedCell> cells =
      PlacePastedCells(rows, startRow, startColumn, kTableRows, kTableColumns, kFirstEditableColumn);
  if (cells.empty()) return;
  clearSelection();
  for (const PastedCell& cell : cells) item(cell.row, cell.column)->setText(QString::fromStdString(*cell.text));
  // Selects the rectangle from the first to the last cell written, so the user sees where the
  // paste went.
  setRangeSelected({cells.front().row, cells.front().column, cells.back().row, cells.back().column}, true);
}

void ArticleTableGrid::ClearSelectedCells() {
  for (QTableWidgetItem* cell : selectedItems()) {
    // The read-only flag stops only the user's editing, not setText, so a selection reaching into
    // the title column must be filtered here.
    if (cell->column() >= kFirstEditableColumn) cell->setText({});
  }
}

void ArticleTableGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
    // The text is taken before a cut clears the cells; a cut over title cells copies them but
    // leaves them in place.
    QApplication::clipboard()->setText(SelectedText());
    if (event->matches(QKeySequence::Cut)) ClearSelectedCells();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteText(QApplication::clipboard()->text());
    return;
  }
  switch (event->key()) {
    case Qt::Key_Delete: ClearSelectedCells(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter in a cell's editor comes here too; closing the editor moves on.
      if (!Editing()) setCurrentIndex(moveCursor(QAbstractItemView::MoveDown, event->modifiers()));
      return;
    default: QTableWidget::keyPressEvent(event); return;
  }
}

// Enter and Tab confirm the cell and move on without opening the next one.
void ArticleTableGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The base class would open the neighbouring cell's editor on EditNextItem or EditPreviousItem.
  // It is given NoHint instead, and the switch below only moves the current cell. RevertModelCache
  // is passed on unchanged.
  QTableWidget::closeEditor(editor,
                            hint == QAbstractItemDelegate::RevertModelCache ? hint : QAbstractItemDelegate::NoHint);
  switch (hint) {
    // Enter arrives with this hint and goes one row down; Tab and Shift+Tab arrive with the next
    // two.
    case QAbstractItemDelegate::SubmitModelCache:
      setCurrentIndex(moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier));
      break;
    case QAbstractItemDelegate::EditNextItem:
      setCurrentIndex(moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier));
      break;
    case QAbstractItemDelegate::EditPreviousItem:
      setCurrentIndex(moveCursor(QAbstractItemView::MovePrevious, Qt::NoModifier));
      break;
    default: break;
  }
}

void ArticleTableGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  fixedColumn_->Follow();
}

}  // namespace ferli
