#include "transfer_progress_panel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ferli {

TransferProgressPanel::TransferProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("transferProgress"));
  setAccessibleName(QStringLiteral("Fortschritt der Übertragung"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Base));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Text));
  setPalette(colours);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("transferBar"));
  bar_->setAccessibleName(QStringLiteral("Übertragene Bytes"));
  bar_->setFormat(QStringLiteral("%p %"));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("transferText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  openFolder_ = new QPushButton(QStringLiteral("&Ordner öffnen"), this);
  openFolder_->setObjectName(QStringLiteral("openReadoutFolder"));
  openFolder_->setFocusPolicy(Qt::NoFocus);  // the keyboard stays the register's
  connect(openFolder_, &QPushButton::clicked, this, &TransferProgressPanel::OpenFolder);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addWidget(bar_);
  auto* row = new QHBoxLayout;
  row->addWidget(text_, 1);
  row->addWidget(openFolder_, 0, Qt::AlignTop);
  layout->addLayout(row);
  hide();
}

void TransferProgressPanel::ShowRunning(unsigned done, unsigned total, const QString& text) {
  storedFile_.clear();
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(done));
  text_->setText(text);
  text_->setToolTip(QString());
  openFolder_->hide();
  show();
}

void TransferProgressPanel::ShowStored(const QString& file) {
  storedFile_ = file;
  bar_->setValue(bar_->maximum());
  const QFileInfo info(file);
  text_->setText(QStringLiteral("Gespeichert: %1").arg(info.fileName()));
  text_->setToolTip(info.absoluteFilePath());
  openFolder_->show();
  show();
}

void TransferProgressPanel::OpenFolder() {
  if (storedFile_.isEmpty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(storedFile_).absolutePath()));
}

}  // namespace ferli
