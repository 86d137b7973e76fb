// SPDX-License-Identifier: GPL-3.0-or-later
// Draws and edits the cells of the article table: each cell wraps or stays
// on one line with an ellipsis as its format says, and its editor takes a
// text of any length.
#pragma once

#include <QStyledItemDelegate>

namespace ferli {

class ArticleTableDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QString displayText(const QVariant& value, const QLocale& locale) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace ferli
