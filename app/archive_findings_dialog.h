// SPDX-License-Identifier: GPL-3.0-or-later
// "Archiv prüfen": the findings of the readout folder's verification, one
// line each, or that everything holds.
#pragma once

#include <QDialog>

#include "file_menu.h"

namespace ferli {

class ArchiveFindingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ArchiveFindingsDialog(const ArchiveCheck& check, QWidget* parent = nullptr);
};

}  // namespace ferli
