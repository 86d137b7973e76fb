// Stand-ins for the panel's dialogs in its Qt tests: a file chooser that
// answers from a list, and a hand that answers the next message box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "file_menu.h"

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
