// SPDX-License-Identifier: GPL-3.0-or-later
// The festival summary's window: tables per view, the report's pages as the
// PDF draws them, and the two saves.
#include "festival_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialog_units.h"
#include "program_texts.h"
#include "qt_text.h"
#include "summary_formats.h"
#include "summary_writers.h"

namespace ferli {

namespace {

// Reads a folder of readouts into a summary, shows it as page images and tables, and saves it as
// XLSX or PDF. Reading and saving run on one worker thread, started by RunInWorker, whose second
// function comes back to the window's own thread and alone touches the widgets. working_ allows
// one job at a time, so summary_ stays put while a save reads it. Read sets summary_, ShowSummary
// rebuilds the tabs from it, and finished reports how each job ended.
constexpr int kPageWidth = 794;  // A4 at 96 dpi

QTableWidget* TableOf(const report::SummaryTable& table, QWidget* parent) {
  auto* widget = new QTableWidget(static_cast<int>(table.rows.size()), static_cast<int>(table.columns.size()), parent);
  widget->setObjectName(QStringLiteral("festivalTable%1").arg(QString::fromUtf8(table.title.c_str())));
  widget->setAccessibleName(QString::fromUtf8(table.title.c_str()));
  widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  widget->verticalHeader()->setVisible(false);
  QStringList headings;
  for (const std::string& column : table.columns) headings << QString::fromUtf8(column.c_str());
  widget->setHorizontalHeaderLabels(headings);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // Both limits are needed: cells beyond the last heading are dropped, and a row shorter than
    // the headings leaves its remaining cells empty.
    for (std::size_t c = 0; c < table.rows[r].size() && c < table.columns.size(); ++c) {
      const report::TableCell& cell = table.rows[r][c];
      auto* item = new QTableWidgetItem(QString::fromUtf8(cell.text.c_str()));
      if (cell.number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (cell.marked) item->setForeground(Qt::red);
      widget->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  // Comes after filling, since the widths are taken from headings and cells.
  widget->resizeColumnsToContents();
  return widget;
}

}  // namespace

FestivalWindow::FestivalWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  UseDialogColours();
  setObjectName(QStringLiteral("festivalWindow"));
  setWindowTitle(FromText(texts::festival_window::kCaption));
  // Closing only hides the window, so the summary and a running job outlive it and show can bring
  // it back.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(1000, 700);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("festivalStatus"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("festivalProgress"));
  progress_->setAccessibleName(FromText(texts::festival_window::kProgress));
  progress_->setVisible(false);
  saveXlsx_ = new QPushButton(FromText(texts::festival_window::kSaveXlsx), this);
  saveXlsx_->setObjectName(QStringLiteral("festivalSaveXlsx"));
  savePdf_ = new QPushButton(FromText(texts::festival_window::kSavePdf), this);
  savePdf_->setObjectName(QStringLiteral("festivalSavePdf"));
  // Nothing can be saved until a summary has been read; SetWorking enables the buttons then.
  saveXlsx_->setEnabled(false);
  savePdf_->setEnabled(false);
  top->addWidget(status_, 1);
  top->addWidget(progress_, 1);
  top->addWidget(saveXlsx_);
  top->addWidget(savePdf_);
  layout->addLayout(top);
  findings_ = new QLabel(this);
  findings_->setObjectName(QStringLiteral("festivalFindings"));
  findings_->setStyleSheet(QStringLiteral("color: #b00000;"));
  findings_->setTextFormat(Qt::PlainText);
  findings_->setWordWrap(true);
  findings_->setVisible(false);
  layout->addWidget(findings_);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("festivalTabs"));
  layout->addWidget(tabs_, 1);

  connect(saveXlsx_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, FromText(texts::festival_window::kSaveXlsxCaption),
                                                      SavePathFor(QStringLiteral("xlsx")),
                                                      FromText(texts::festival_window::kXlsxFilter));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) SaveXlsx(path);
  });
  connect(savePdf_, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, FromText(texts::festival_window::kSavePdfCaption),
                                     SavePathFor(QStringLiteral("pdf")), FromText(texts::festival_window::kPdfFilter));
    if (!path.isEmpty()) SavePdf(path);
  });
}

FestivalWindow::~FestivalWindow() {
  // Destroying a std::thread that is still joinable ends the program. The join waits for the
  // running job, which may still be reading the summary that is destroyed after this.
  if (worker_.joinable()) worker_.join();
}

QString FestivalWindow::SavePathFor(const QString& suffix) const {
  // cleanPath removes a trailing slash, without which fileName would be empty. For /data/fest/ the
  // name is "fest" and the proposed file lies in /data, beside the folder and not in it. The root
  // has no name and gets kSaveNameOfRoot.
  const QFileInfo folder(QDir::cleanPath(folder_));
  const QString name =
      folder.fileName().isEmpty() ? FromText(texts::festival_window::kSaveNameOfRoot) : folder.fileName();
  return QDir(folder.absolutePath()).filePath(FromText(texts::festival_window::kSaveName).arg(name) + '.' + suffix);
}

void FestivalWindow::ChooseAndRead(const QString& folder) {
  show();
  raise();
  activateWindow();
  const QString chosen =
      QFileDialog::getExistingDirectory(this, FromText(texts::festival_window::kChooseFolder), folder);
  if (!chosen.isEmpty()) Read(chosen);
}

void FestivalWindow::RunInWorker(std::function<void()> work, std::function<void()> done) {
  // Assigning to a joinable thread would end the program, so the previous one is joined first. Its
  // work is already over, because working_ is cleared only by its done function.
  if (worker_.joinable()) worker_.join();
  QPointer<FestivalWindow> self(this);
  // work runs on the new thread and must leave the widgets alone; done is queued to the window's
  // thread and may use them.
  worker_ = std::thread([self, work = std::move(work), done = std::move(done)] {
    work();
    // The window may be closing; a queued call to a deleted object is dropped.
    if (self) QMetaObject::invokeMethod(self.data(), done, Qt::QueuedConnection);
  });
}

void FestivalWindow::SetWorking(bool working, const QString& status) {
  working_ = working;
  status_->setText(status);
  progress_->setVisible(working);
  // The buttons depend on summary_, so a caller must set or reset it before calling this.
  saveXlsx_->setEnabled(!working && summary_ != nullptr);
  savePdf_->setEnabled(!working && summary_ != nullptr);
}

void FestivalWindow::ShowProgress(std::size_t done, std::size_t count) {
  progress_->setRange(0, static_cast<int>(count));
  progress_->setValue(static_cast<int>(done));
}

void FestivalWindow::Read(const QString& folder) {
  // A second request during a job is ignored, not queued, and emits no finished.
  if (working_) return;
  folder_ = folder;
  show();
  SetWorking(true, FromText(texts::festival_window::kReading).arg(folder));
  // A range of 0 to 0 shows a busy bar without a percentage, until the first ShowProgress brings
  // the real count.
  progress_->setRange(0, 0);
  // Both functions share result and error: the worker fills them, and done reads them only after
  // the work has returned, so no lock is needed.
  auto result = std::make_shared<report::Summary>();
  auto error = std::make_shared<std::string>();
  QPointer<FestivalWindow> self(this);
  const std::string path = ToPath(folder);
  RunInWorker(
      [self, result, error, path] {
        const std::vector<std::string> files = report::FindReadouts({path}, *error);
        if (!error->empty()) return;
        // A folder without readouts is handled as an error, so done has a single failure path.
        if (files.empty()) {
          *error = texts::festival_window::kNoReadouts;
          return;
        }
        *result = report::Summarize(files, [self](std::size_t done, std::size_t count) {
          if (self) {
            // Summarize calls this on the worker thread; queueing moves the update of the progress
            // bar to the window's thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, done, count] {
                  if (self) self->ShowProgress(done, count);
                },
                Qt::QueuedConnection);
          }
        });
      },
      [this, result, error] {
        if (!error->empty()) {
          // Reset before SetWorking, so both save buttons stay disabled after a failed read.
          summary_.reset();
          SetWorking(false, QString());
          QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error->c_str()));
          // Emitted after the message box, which blocks until the user closes it.
          Q_EMIT finished(false);
          return;
        }
        // Stored before SetWorking, which enables the save buttons by it, and before ShowSummary,
        // which dereferences it.
        summary_ = std::make_unique<report::Summary>(std::move(*result));
        SetWorking(false, FromPath(ToPath(folder_)));
        ShowSummary();
        Q_EMIT finished(true);
      });
}

void FestivalWindow::ShowSummary() {
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    tabs_->removeTab(0);
    // removeTab takes the page out of the tabs but does not delete it; without this each new
    // reading would leave the old pages behind.
    delete page;
  }
  const report::Summary& summary = *summary_;
  QStringList findings;
  for (const report::Finding& finding : summary.findings) findings << QString::fromUtf8(finding.german.c_str());
  findings_->setText(findings.join(QLatin1Char('\n')));
  findings_->setVisible(!findings.isEmpty());

  // The report's pages, drawn as the PDF draws them.
  auto* pages = new QScrollArea(tabs_);
  pages->setObjectName(QStringLiteral("festivalPages"));
  auto* pageList = new QWidget(pages);
  auto* pageLayout = new QVBoxLayout(pageList);
  std::string unloaded;
  const SummaryWriters* writers = LoadSummaryWriters(unloaded);
  // When the writers cannot be loaded, a label gives the reason in place of the pages; the tables
  // below need no writers and still appear.
  if (writers == nullptr) {
    pageLayout->addWidget(new QLabel(
        FromText(texts::festival_window::kPagesMissing).arg(QString::fromLocal8Bit(unloaded.c_str())), pageList));
  }
  for (int page = 0; writers != nullptr && page < writers->pdfPageCount(summary); ++page) {
    report::PageImage image = writers->drawPage(summary, page, kPageWidth);
    if (image.pixels.empty()) continue;
    QImage picture(image.pixels.data(), image.width, image.height, image.stride, QImage::Format_ARGB32_Premultiplied);
    auto* label = new QLabel(pageList);
    label->setObjectName(QStringLiteral("festivalPage%1").arg(page + 1));
    // QImage only refers to the pixels in image, which are gone at the end of this round, so the
    // pixmap is made from a copy.
    label->setPixmap(QPixmap::fromImage(picture.copy()));
    label->setFrameShape(QFrame::Box);
    pageLayout->addWidget(label);
  }
  // Set only once the layout is filled: the scroll area sizes the list by its size hint at this
  // moment.
  pages->setWidget(pageList);
  tabs_->addTab(pages, FromText(texts::festival_window::kOverview));

  for (const report::SummaryTable& table : report::SummaryTables(summary)) {
    tabs_->addTab(TableOf(table, tabs_), QString::fromUtf8(table.title.c_str()));
  }
}

void FestivalWindow::SaveXlsx(const QString& path) {
  // The bare pointer stays valid during the save: Read refuses to replace the summary while
  // working_ is set, and the destructor waits for the worker. Without a summary it is null, but
  // SaveWith then returns before the function could use it.
  report::Summary* summary = summary_.get();
  SaveWith(path, [summary](const std::string& target, std::string& error) {
    const SummaryWriters* writers = LoadSummaryWriters(error);
    return writers != nullptr && writers->writeXlsx(target, *summary, error);
  });
}

void FestivalWindow::SavePdf(const QString& path) {
  const report::Summary* summary = summary_.get();
  // The writers are loaded inside the function, so on the worker thread; a failure to load fills
  // error and is reported like a failed write.
  SaveWith(path, [summary](const std::string& target, std::string& error) {
    const SummaryWriters* writers = LoadSummaryWriters(error);
    return writers != nullptr && writers->writePdf(target, *summary, error);
  });
}

void FestivalWindow::SaveWith(const QString& path, std::function<bool(const std::string&, std::string&)> write) {
  // Also covers direct calls to SaveXlsx and SavePdf, which do not pass through the disabled
  // buttons.
  if (working_ || summary_ == nullptr) return;
  SetWorking(true, FromText(texts::festival_window::kWriting).arg(path));
  // Writing reports no progress, so the bar stays in its busy state until the end.
  progress_->setRange(0, 0);
  auto error = std::make_shared<std::string>();
  // Starts as false and takes the writer's return value, which alone decides between the saved
  // status and the warning; the error text only fills in the warning.
  auto ok = std::make_shared<bool>(false);
  const std::string target = ToPath(path);
  RunInWorker([write = std::move(write), target, error, ok] { *ok = write(target, *error); },
              [this, path, error, ok] {
                SetWorking(false, *ok ? FromText(texts::festival_window::kSaved).arg(path) : QString());
                if (!*ok) {
                  QMessageBox::warning(
                      this, windowTitle(),
                      FromText(texts::festival_window::kNotWritten).arg(path, QString::fromUtf8(error->c_str())));
                }
                Q_EMIT finished(*ok);
              });
}

}  // namespace ferli
