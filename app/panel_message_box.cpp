// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_message_box.h"

#include <QAbstractButton>

#include "dialog_units.h"

namespace ferli {

namespace {

const QString kTitle = QStringLiteral("Ferlidanti");

}  // namespace

QMessageBox::StandardButton PanelMessageBox::Run(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text, QMessageBox::StandardButtons buttons) {
  UseDialogColours();
  QMessageBox box(icon, title, text, buttons, parent);
  box.setObjectName(QStringLiteral("messageBox"));
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } germanTexts[] = {
      {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "Ja"}, {QMessageBox::No, "Nein"}, {QMessageBox::Cancel, "Abbrechen"}};
  for (const auto& german : germanTexts) {
    if (QAbstractButton* button = box.button(german.button)) button->setText(QString::fromUtf8(german.text));
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void PanelMessageBox::Inform(QWidget* parent, const QString& text) {
  Run(parent, QMessageBox::Information, kTitle, text, QMessageBox::Ok);
}

bool PanelMessageBox::AskYesNo(QWidget* parent, const QString& text) {
  return Run(parent, QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void PanelMessageBox::PortError(QWidget* parent, const QString& text) {
  Run(parent, QMessageBox::Critical, QStringLiteral("Application Error"), text, QMessageBox::Ok);
}

}  // namespace ferli
