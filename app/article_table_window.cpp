// SPDX-License-Identifier: GPL-3.0-or-later
#include "article_table_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "article_table_grid.h"
#include "dialog_units.h"
#include "panel_message_box.h"
#include "program_texts.h"
#include "qt_text.h"
#include "table_apply.h"
#include "table_checks.h"

namespace ferli {

namespace {

// The window shows the whole width of the table and as many rows as fit on
// the screen.
QSize FittingSize(const ArticleTableGrid& grid, const QSize& screen) {
  // Frame and vertical scroll bar are counted in, so that the columns fit without scrolling
  // sideways.
  int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < grid.columnCount(); ++column) width += grid.columnWidth(column);
  int height = 2 * grid.frameWidth();
  for (int row = 0; row < grid.rowCount(); ++row) height += grid.rowHeight(row);
  // On a screen of 1280 x 1024 the result is at most 1152 x 768; a smaller table keeps its own
  // size.
  return {std::min(width, screen.width() * 9 / 10), std::min(height, screen.height() * 3 / 4)};
}

}  // namespace

ArticleTableWindow::ArticleTableWindow(RegisterSession& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window), session_(session) {
  UseDialogColours();
  setObjectName(QStringLiteral("articleTableWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(FromText(texts::table_window::kCaption));
  show_ = &PanelMessageBox::Inform;  // German buttons whatever the system's language
  ask_ = &PanelMessageBox::AskYesNo;
  QAction* apply = menuBar()->addAction(FromText(texts::table_window::kApply));
  apply->setObjectName(QStringLiteral("action40006"));
  connect(apply, &QAction::triggered, this, &ArticleTableWindow::ApplyTable);
  QAction* leave = menuBar()->addAction(FromText(texts::table_window::kLeave));
  leave->setObjectName(QStringLiteral("action40007"));
  connect(leave, &QAction::triggered, this, &QWidget::close);

  FillTableData(data_);
  grid_ = new ArticleTableGrid(this);
  // Must come before FittingSize, which adds up the column widths and row heights that ShowTexts
  // sets.
  grid_->ShowTexts(TableTexts(data_));
  setCentralWidget(grid_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize fitting = FittingSize(*grid_, screen != nullptr ? screen->availableSize() : QSize(1280, 1024));
  // FittingSize measures the grid alone, so the menu bar's height is added.
  resize(fitting.width(), fitting.height() + menuBar()->sizeHint().height());
}

void ArticleTableWindow::SetBoxes(ShowBox show, AskBox ask) {
  show_ = std::move(show);
  ask_ = std::move(ask);
}

void ArticleTableWindow::ApplyTable() {
  TableGrid grid;
  std::vector<TableMessage> messages;
  // Messages are gathered first and shown after the outcome is known, so no box interrupts the
  // checks or the writing.
  const MessageSink keep = [&messages](const TableMessage& message) { messages.push_back(message); };
  const bool read = PcTextsOfTypedCells(grid_->Texts(), grid, keep);
  // Each step runs only if the one before succeeded: a text that cannot be converted skips the
  // check, and a failed check leaves the register untouched. Both end as kCellsRefused.
  const int result = read && CheckTableGrid(grid, data_, keep) ? ApplyTableData(session_, data_, keep) : kCellsRefused;
  for (const TableMessage& message : messages) show_(this, FromPcText(message.text));
  if (result == kApplied) {
    // Set before close, or closeEvent would ask about discarding changes that were just applied.
    applied_ = true;
    close();
    return;
  }
  for (const TableMessage& message : messages) {
    // A negative row or column means the message names no cell; the first one that does decides
    // the selection.
    if (message.row < 0 || message.column < 0) continue;
    grid_->SelectCell(message.row, message.column);
    break;
  }
}

// Closing discards the table copy; changes not yet applied are given up
// only when the user agrees.
void ArticleTableWindow::closeEvent(QCloseEvent* event) {
  // The order matters: after applying nothing is asked, and HasChanges commits a cell still being
  // typed into, so that text counts as a change too. The question comes only when there is
  // something to lose.
  if (!applied_ && grid_->HasChanges() && !ask_(this, FromText(texts::table_window::kDiscardChanges))) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace ferli
