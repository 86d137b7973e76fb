// SPDX-License-Identifier: GPL-3.0-or-later
// The article table's first column, the row titles, standing still while
// the table scrolls sideways: a second view of the same cells laid over
// the table's first column, showing that column only and following the
// table's rows, their heights and its vertical scrolling. It draws its
// cells with a delegate of its own: a shared one would hand it the
// table's editors.
#pragma once

#include <QTableView>

namespace ferli {

class FixedColumnView : public QTableView {
  Q_OBJECT

 public:
  explicit FixedColumnView(QTableView* table);

  // Takes over the table's row heights and first column width and lies
  // over that column again.
  void Follow();

 private:
  QTableView* table_;
};

}  // namespace ferli
