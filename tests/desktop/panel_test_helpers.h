// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the panel's dialogs in its Qt tests: a file chooser that
// answers from a list, and a hand that answers the next message box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_menu.h"
#include "front_panel.h"

namespace ferli {

// Answers the file dialogs from a list; records what was asked.
class ListedFileChooser : public FileChooser {
 public:
  std::optional<std::string> ChooseFileToOpen(const FileDialogFilter& filter, const std::string&) override {
    asked.push_back("open " + filter.description);
    return Next();
  }
  std::optional<std::string> ChooseFileToSave(const FileDialogFilter& filter, const std::string&,
                                              const std::string& fileName) override {
    asked.push_back("save " + filter.description + " [" + fileName + "]");
    return Next();
  }

  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;

 private:
  std::optional<std::string> Next() {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Starts a front panel on the files of folder (settings ferlidanti.ini,
// preferences panel.ini) with a fresh chooser, and waits for the first timer
// tick, which runs the register's first cycle and shows it.
inline std::unique_ptr<FrontPanel> StartPanelIn(const QTemporaryDir& folder, ListedFileChooser& chooser,
                                                const std::string& file, const std::string& deviceRoot = "/") {
  const std::string path = folder.path().toStdString();
  chooser = ListedFileChooser{};
  FrontPanelSetup setup{path, path + "/ferlidanti.ini", &chooser, path + "/panel.ini", deviceRoot};
  auto panel = std::make_unique<FrontPanel>(std::move(setup));
  panel->Start(file);
  panel->show();
  if (!QTest::qWaitFor([&panel] { return !panel->Session().RefreshPending(); }, 5000)) qWarning("no first tick");
  return panel;
}

// Clicks the button of the next message box that opens and records its text.
inline void AnswerNextMessageBox(QMessageBox::StandardButton button, QString* text) {
  QTimer::singleShot(0, [button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      AnswerNextMessageBox(button, text);  // not open yet
      return;
    }
    if (text != nullptr) *text = box->text();
    box->button(button)->click();
  });
}

}  // namespace ferli
