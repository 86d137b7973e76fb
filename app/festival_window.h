// SPDX-License-Identifier: GPL-3.0-or-later
// "Festival auswerten…": the festival summary of a folder of readouts in a
// window of its own, read and saved in a worker thread so that the panel
// never waits.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "festival_summary.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace ferli {

class FestivalWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FestivalWindow(QWidget* parent = nullptr);
  ~FestivalWindow() override;

  // Asks for a folder (starting in folder) and reads it.
  void ChooseAndRead(const QString& folder);
  // Reads the readouts of folder; the window shows them when done.
  void Read(const QString& folder);
  // Writes the workbook or the report to path in the worker.
  void SaveXlsx(const QString& path);
  void SavePdf(const QString& path);

  // Where a save is offered: beside the folder read, named after it
  // ("/x/fest" gives "/x/fest-auswertung.xlsx" for suffix "xlsx"), never
  // inside it, where every file must be one its checksum list names.
  QString SavePathFor(const QString& suffix) const;

  bool Working() const { return working_; }
  const report::Summary* Summary() const { return summary_.get(); }

 Q_SIGNALS:
  // After a folder was read, or a file written (ok false with a message box
  // already shown when it was not).
  void finished(bool ok);

 private:
  // Runs work on the worker thread; then done on the window thread.
  void RunInWorker(std::function<void()> work, std::function<void()> done);
  // Writes the summary to path in the worker through write (target, error),
  // then says whether it was saved.
  void SaveWith(const QString& path, std::function<bool(const std::string&, std::string&)> write);
  void ShowProgress(std::size_t done, std::size_t count);
  void ShowSummary();
  void SetWorking(bool working, const QString& status);

  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* saveXlsx_ = nullptr;
  QPushButton* savePdf_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* findings_ = nullptr;
  std::unique_ptr<report::Summary> summary_;
  std::thread worker_;
  bool working_ = false;
  QString folder_;
};

}  // namespace ferli
