// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_progress_panel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

// Shows one of two states with the same widgets: the bar with a text while a transfer runs, or the
// stored file's name with the folder button. ShowRunning and ShowStored can follow each other in
// either order, since each sets the visibility of bar and button itself. storedFile_ is empty
// while a transfer runs and otherwise holds the path that OpenFolder uses. The panel stays hidden
// until one of the two is called.
TransferProgressPanel::TransferProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("transferProgress"));
  setAccessibleName(FromText(texts::panel::kProgress));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Base));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Text));
  setPalette(colours);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("transferBar"));
  bar_->setAccessibleName(FromText(texts::panel::kProgressBar));
  bar_->setFormat(QStringLiteral("%p %"));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("transferText"));
  // Otherwise the label would guess the format, and a file name that looks like markup would not
  // be shown as it is.
  text_->setTextFormat(Qt::PlainText);
  openFolder_ = new QPushButton(FromText(texts::panel::kOpenFolder), this);
  openFolder_->setObjectName(QStringLiteral("openReadoutFolder"));
  openFolder_->setFocusPolicy(Qt::NoFocus);  // the keyboard stays the register's
  connect(openFolder_, &QPushButton::clicked, this, &TransferProgressPanel::OpenFolder);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addWidget(bar_);
  layout->addWidget(text_);
  layout->addWidget(openFolder_, 0, Qt::AlignRight);
  layout->addStretch();
  hide();
}

void TransferProgressPanel::ShowRunning(unsigned done, unsigned total, const QString& text) {
  storedFile_.clear();
  bar_->show();
  // The range comes first, because the bar ignores a value outside its current range. With 50 of
  // 200 it shows 25 %; a total of 0 makes it a busy indicator.
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(done));
  text_->setText(text);
  // Drops the path that ShowStored may have left as the tool tip.
  text_->setToolTip(QString());
  openFolder_->hide();
  show();
}

// The bar has done its work: the file's name takes its place, shortened
// in the middle where it is too long, and the whole path is its tool tip.
void TransferProgressPanel::ShowStored(const QString& file) {
  storedFile_ = file;
  bar_->hide();
  openFolder_->show();
  const QFileInfo info(file);
  const int room = width() - 12;
  text_->setText(FromText(texts::panel::kStoredHeading) +
                 QFontMetrics(text_->font()).elidedText(info.fileName(), Qt::ElideMiddle, room));
  text_->setToolTip(info.absoluteFilePath());
  show();
}

void TransferProgressPanel::OpenFolder() {
  if (storedFile_.isEmpty()) return;
  // absolutePath is the folder without the file name: "/a/b.GOBD" opens "/a".
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(storedFile_).absolutePath()));
}

}  // namespace ferli
