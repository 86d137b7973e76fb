// SPDX-License-Identifier: GPL-3.0-or-later
// Under the transfer status list: a bar with the bytes done of the total and
// the time left while a readout or a programming runs, and after a readout
// the file it was stored in with a button that opens its folder.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ferli {

class TransferProgressPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TransferProgressPanel(QWidget* parent = nullptr);

  void ShowRunning(unsigned done, unsigned total, const QString& text);
  // The readout is stored in file.
  void ShowStored(const QString& file);
  const QString& StoredFile() const { return storedFile_; }

 private:
  void OpenFolder();

  QProgressBar* bar_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* openFolder_ = nullptr;
  QString storedFile_;
};

}  // namespace ferli
