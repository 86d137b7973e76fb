// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_message_box.h"

#include <QAbstractButton>

#include "dialog_units.h"
#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

namespace {

// Every box goes through Run, which builds it, puts the German texts on its buttons, shows it
// modally and returns the button that ended it. The public methods differ in icon, title and
// buttons, and turn the answer into what their caller needs. Only AskYesNoOrNotNow passes a hidden
// escape button, to tell closing the box from a "Nein".
const QString kTitle = FromText(texts::panel::kTitle);

}  // namespace

QMessageBox::StandardButton PanelMessageBox::Run(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton hiddenEscape) {
  UseDialogColours();
  // NoButton is 0, so without a hidden escape button this adds nothing to buttons.
  QMessageBox box(icon, title, text, buttons | hiddenEscape, parent);
  box.setObjectName(QStringLiteral("messageBox"));
  const struct {
    QMessageBox::StandardButton button;
    std::string_view text;
  } germanTexts[] = {{QMessageBox::Ok, texts::buttons::kOk},
                     {QMessageBox::Yes, texts::buttons::kYes},
                     {QMessageBox::No, texts::buttons::kNo},
                     {QMessageBox::Cancel, texts::buttons::kCancel}};
  // box.button() gives null for a button the box does not have, so the table can list more than
  // one box uses.
  for (const auto& german : germanTexts) {
    if (QAbstractButton* button = box.button(german.button)) button->setText(FromText(german.text));
  }
  // Without it Qt takes "Nein" for Escape and the title bar's X.
  if (QAbstractButton* escape = box.button(hiddenEscape)) {
    // Hidden, it still belongs to the box, so Escape and the X return its value from exec().
    escape->hide();
    box.setEscapeButton(escape);
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void PanelMessageBox::Inform(QWidget* parent, const QString& text) {
  Run(parent, QMessageBox::Information, kTitle, text, QMessageBox::Ok);
}

bool PanelMessageBox::AskYesNo(QWidget* parent, const QString& text) {
  return Run(parent, QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The hidden Cancel is what Escape and the X report; it falls to default and comes back as
// nullopt. Callers must test for a value before reading the answer.
std::optional<bool> PanelMessageBox::AskYesNoOrNotNow(QWidget* parent, const QString& text) {
  switch (Run(parent, QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Cancel)) {
    case QMessageBox::Yes: return true;
    case QMessageBox::No: return false;
    default: return std::nullopt;
  }
}

void PanelMessageBox::PortError(QWidget* parent, const QString& text) {
  Run(parent, QMessageBox::Critical, FromText(texts::kPortErrorCaption), text, QMessageBox::Ok);
}

}  // namespace ferli
