// SPDX-License-Identifier: GPL-3.0-or-later
#include "operator_key_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_units.h"
#include "panel_message_box.h"
#include "program_texts.h"
#include "qt_text.h"
#include "small_commands.h"

namespace ferli {

// Builds the dialog and, on OK, passes the typed text and the session to PresentChosenOperator.
// Both a click on OK and the Enter key end in the accept() below, which closes the dialog only
// when that call succeeds. The session is held by reference, so it must outlive the dialog.
OperatorKeyDialog::OperatorKeyDialog(RegisterSession& session, QWidget* parent) : QDialog(parent), session_(session) {
  setObjectName(QStringLiteral("operatorKeyDialog"));
  setWindowTitle(FromText(texts::operator_dialog::kCaption));
  SetUpPanelDialog(this, {0, 0, 186, 95});

  auto* label = new QLabel(FromText(texts::operator_dialog::kKeyLabel), this);
  label->setObjectName(QStringLiteral("label1101"));
  // Its place ends where the edit starts; a font wider than the dialog
  // font's gets the room to the left of it.
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PlaceInDialog(label, {4, 62, 68, 8});
  number_ = new QLineEdit(QString::number(kFirstOperatorKey), this);
  number_->setObjectName(QStringLiteral("edit1102"));
  number_->setAccessibleName(label->text());
  PlaceInDialog(number_, {74, 60, 40, 14});
  label->setBuddy(number_);

  auto* ok = new QPushButton(FromText(texts::buttons::kOk), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  PlaceInDialog(ok, {129, 7, 50, 14});
  auto* cancel = new QPushButton(FromText(texts::buttons::kCancel), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  PlaceInDialog(cancel, {129, 24, 50, 14});
  // The target is this class's own accept(), which checks the number first; Cancel goes straight
  // to QDialog and presents nothing.
  connect(ok, &QPushButton::clicked, this, &OperatorKeyDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // With the preset number selected, the first digit typed replaces it instead of being added to
  // it.
  number_->selectAll();
  number_->setFocus();
}

void OperatorKeyDialog::accept() {
  OperatorKeyEntry entry;
  // On failure entry brings the message for the user, in PC text, hence FromPcText. The early
  // return skips QDialog::accept(), so the dialog stays open with the number selected for
  // retyping.
  if (!PresentChosenOperator(session_, number_->text().toStdString(), &entry)) {
    PanelMessageBox::Inform(this, FromPcText(entry.message));
    number_->selectAll();
    number_->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace ferli
