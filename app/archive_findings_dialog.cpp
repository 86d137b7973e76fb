// SPDX-License-Identifier: GPL-3.0-or-later
// The findings dialog: a summary line, the findings as a list, OK.
#include "archive_findings_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_units.h"
#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

namespace {

// Shows the result of an archive check that has already been made: the constructor takes the
// summary and one line per finding from the ArchiveCheck, turns their UTF-8 into Qt strings and
// stacks label, list and OK button in a layout. Nothing of the check is kept after construction.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ArchiveFindingsDialog::ArchiveFindingsDialog(const ArchiveCheck& check, QWidget* parent) : QDialog(parent) {
  UseDialogColours();
  setObjectName(QStringLiteral("archiveFindingsDialog"));
  setWindowTitle(FromText(texts::archive_check::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* summary = new QLabel(FromUtf8(check.Summary()), this);
  summary->setObjectName(QStringLiteral("archiveSummary"));
  // Without this QLabel guesses the format and could take text with angle brackets for markup.
  summary->setTextFormat(Qt::PlainText);
  summary->setWordWrap(true);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary);
  auto* findings = new QListWidget(this);
  findings->setObjectName(QStringLiteral("archiveFindings"));
  findings->setAccessibleName(FromText(texts::archive_check::kFindings));
  // Long names wrap rather than run out of the list; the tooltip keeps the
  // whole path of the file.
  findings->setWordWrap(true);
  findings->setTextElideMode(Qt::ElideNone);
  findings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const ArchiveFinding& finding : check.findings) {
    // Giving the list as parent appends the item to it and makes the list its owner, so no addItem
    // follows.
    auto* item = new QListWidgetItem(FromUtf8(check.FindingLine(finding)), findings);
    item->setToolTip(FromUtf8(finding.file + ": " + finding.text));
  }
  // With no findings the empty list is hidden and the summary stands alone above the button.
  findings->setVisible(!check.findings.empty());
  layout->addWidget(findings);
  auto* ok = new QPushButton(FromText(texts::buttons::kOk), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Without findings 520 x 120 holds summary and button; with findings the list gets room in 760 x
  // 420.
  resize(check.findings.empty() ? 520 : 760, check.findings.empty() ? 120 : 420);
}

}  // namespace ferli
