// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixed_column_view.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ferli {

// Mirrors the table through its model, selection model and scroll bars, so a cell selected or
// scrolled in either view shows in both. The constructor needs a table that already has its model;
// it hides every column but 0 and connects the signals. Follow() then copies sizes and position,
// and runs again when column 0 is resized.
FixedColumnView::FixedColumnView(QTableView* table) : QTableView(table), table_(table) {
  setObjectName(QStringLiteral("fixedColumn"));
  setModel(table->model());
  // Comes after setModel, which installs a fresh selection model of its own.
  setSelectionModel(table->selectionModel());
  setFocusPolicy(Qt::NoFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(table->selectionMode());
  setWordWrap(table->wordWrap());
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both bars must count in the same unit, rows or pixels, since their values are passed on
  // unchanged.
  setVerticalScrollMode(table->verticalScrollMode());
  setFrameShape(QFrame::NoFrame);
  for (int column = 1; column < model()->columnCount(); ++column) setColumnHidden(column, true);
  table->viewport()->stackUnder(this);
  // The two connections do not loop: setValue emits nothing when the value is unchanged.
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, table->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(table->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int height) { setRowHeight(row, height); });
  connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    if (column == 0) Follow();
  });
  Follow();
  show();
}

void FixedColumnView::Follow() {
  if (columnWidth(0) != table_->columnWidth(0)) setColumnWidth(0, table_->columnWidth(0));
  for (int row = 0; row < model()->rowCount(); ++row) {
    if (rowHeight(row) != table_->rowHeight(row)) setRowHeight(row, table_->rowHeight(row));
  }
  // The viewport's geometry is in the table's coordinates, so the headers stay uncovered.
  const QRect area = table_->viewport()->geometry();
  setGeometry(area.x(), area.y(), table_->columnWidth(0), area.height());
  verticalScrollBar()->setValue(table_->verticalScrollBar()->value());
}

}  // namespace ferli
