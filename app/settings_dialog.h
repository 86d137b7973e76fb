// SPDX-License-Identifier: GPL-3.0-or-later
// "Kategorie_FER": the options of the settings file, five "JA" / "NEIN"
// pairs and four edits with their length limits. "OK" writes the settings
// file (and the landlord texts into the register); "Abbrechen" and closing
// leave settings and file as they are.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "options_dialog.h"

class QButtonGroup;
class QLineEdit;

namespace ferli {

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks for a folder, starting in the one given; empty: none chosen.
  using FolderPicker = std::function<QString(QWidget* parent, const QString& start)>;

  SettingsDialog(RegisterSession& session, std::string settingsPath, QWidget* parent = nullptr);

  // The folder button's dialog; Qt's own folder dialog until then.
  void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }

 public Q_SLOTS:
  void accept() override;

 private:
  void PickFolder(std::size_t which);

  RegisterSession& session_;
  std::string settingsPath_;
  OptionsDialogModel model_;
  FolderPicker pickFolder_;
  std::array<QButtonGroup*, kOptionsRadioPairs.size()> radios_{};
  std::array<QLineEdit*, kOptionsEdits.size()> edits_{};
};

}  // namespace ferli
