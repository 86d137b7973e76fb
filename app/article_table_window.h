// SPDX-License-Identifier: GPL-3.0-or-later
// The article table editor: a window of its own, not modal, with the
// register's programming data as one table. It fills its copy of the data
// from the register when it opens; "Daten übernehmen" checks the table and
// writes it into the register, "Verlassen" closes it. It deletes itself
// when closed.
#pragma once

#include <QMainWindow>
#include <functional>

#include "article_table_data.h"

namespace ferli {

class ArticleTableGrid;
class RegisterSession;

class ArticleTableWindow : public QMainWindow {
  Q_OBJECT

 public:
  // One message box with an OK button; a question answered yes or no.
  using ShowBox = std::function<void(QWidget* parent, const QString& text)>;
  using AskBox = std::function<bool(QWidget* parent, const QString& text)>;

  ArticleTableWindow(RegisterSession& session, QWidget* parent);

  ArticleTableGrid& Grid() { return *grid_; }
  // Tests answer the boxes themselves.
  void SetBoxes(ShowBox show, AskBox ask);

  // Reads every cell back, checks the table and, when every check passed,
  // writes it into the register and closes. Each message is one box; after
  // a refusal the first cell a message names is selected.
  void ApplyTable();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  RegisterSession& session_;
  ArticleTableData data_;
  ArticleTableGrid* grid_ = nullptr;
  ShowBox show_;
  AskBox ask_;
  bool applied_ = false;
};

}  // namespace ferli
