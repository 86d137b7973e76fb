// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs of the "Datei" menu as Qt's file dialogs.
#pragma once

#include <QWidget>

#include "file_menu.h"

namespace ferli {

class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent) : parent_(parent) {}

  std::optional<std::string> ChooseFileToOpen(const FileDialogFilter& filter, const std::string& folder) override;
  std::optional<std::string> ChooseFileToSave(const FileDialogFilter& filter, const std::string& folder,
                                              const std::string& fileName) override;

 private:
  QWidget* parent_;
};

}  // namespace ferli
