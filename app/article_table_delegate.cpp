// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_delegate.h"

#include <QLineEdit>
#include <limits>

#include "article_table_sheets.h"

namespace ferli {

namespace {

// A cell shows no more than this of its text; the rest is kept, only not
// laid out at every paint (a pasted megabyte would slow the window down).
constexpr qsizetype kShownCharacters = 2000;

}  // namespace

QString ArticleTableDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  const QString text = value.toString();
  if (text.size() <= kShownCharacters) return QStyledItemDelegate::displayText(value, locale);
  return QStyledItemDelegate::displayText(QVariant(text.left(kShownCharacters)), locale);
}

void ArticleTableDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const CellFormat format = FormatOfCell(index.row(), index.column());
  const bool wrapped = format == CellFormat::kWrappedLeft || format == CellFormat::kWrappedCentred;
  if (wrapped) {
    option->features |= QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideNone;
  } else {
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
  }
}

// The line editor's own limit would cut a long cell when it is edited.
QWidget* ArticleTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
  return editor;
}

}  // namespace ferli
