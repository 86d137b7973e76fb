// SPDX-License-Identifier: GPL-3.0-or-later
// The article table's 83 x 11 cells as a spreadsheet-like table: the first
// column holds the row titles (read-only, standing still), typing starts
// editing a cell, Enter moves down and Tab to the right, and cell ranges
// are copied and pasted as tab-separated text. The cells keep their text
// as typed; PC text (Windows-1252) is made of it only when it is read.
#pragma once

#include <QTableWidget>

#include "article_table_sheets.h"

namespace ferli {

class FixedColumnView;

class ArticleTableGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit ArticleTableGrid(QWidget* parent = nullptr);

  // Shows the texts with each cell's format and sizes rows and columns to
  // them; the table then counts as unchanged.
  void ShowTexts(const TableGrid& grid);
  // Every cell's text as typed, in UTF-8, a text still being typed into a
  // cell included (PcTextsOfTypedCells makes PC text of them).
  TableGrid Texts();
  // True once a cell was changed after ShowTexts (a cell being typed into
  // counts once its text differs).
  bool HasChanges();

  // True while a cell's editor is open.
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  void SelectCell(int row, int column);
  // The selected range as tab-separated text, and a tab-separated text
  // written into the cells from the current one on.
  QString SelectedText() const;
  void PasteText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FinishEditing();
  void ClearSelectedCells();
  QTableWidgetItem* MakeItem(int row, int column, const QString& text) const;

  FixedColumnView* fixedColumn_ = nullptr;
  bool changed_ = false;
};

}  // namespace ferli
