// SPDX-License-Identifier: GPL-3.0-or-later
// "Info über Ferlidanti": the program's version, who makes it and under
// which licence, and the settings file the program uses.
#pragma once

#include <QDialog>
#include <string>

namespace ferli {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  AboutDialog(const std::string& settingsPath, QWidget* parent = nullptr);
};

}  // namespace ferli
