// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_units.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace ferli {

namespace {

// The dialogs' font: 8 points at 96 dpi.
constexpr int kDialogFontPixels = 11;

}  // namespace

// The message boxes and the program's own dialogs; Qt's file dialogs keep
// the desktop's colours.
void UseDialogColours() {
  if (!qApp->styleSheet().isEmpty()) return;
  qApp->setStyleSheet(
      QStringLiteral("QMessageBox, QDialog[panelDialog=\"true\"] { background-color: rgb(50, 47, 76); }"
                     "QMessageBox QLabel, QDialog[panelDialog=\"true\"] > QLabel,"
                     " QDialog[panelDialog=\"true\"] > QRadioButton { color: rgb(121, 209, 231); }"));
}

void SetUpPanelDialog(QDialog* dialog, const DluRect& size) {
  UseDialogColours();
  dialog->setProperty(kPanelDialogProperty, true);
  QFont font = dialog->font();
  font.setPixelSize(kDialogFontPixels);
  dialog->setFont(font);
  const PixelRect pixels = ToPixels(size, 1.0);
  dialog->setFixedSize(pixels.width, pixels.height);
}

void PlaceInDialog(QWidget* control, const DluRect& place) {
  const PixelRect pixels = ToPixels(place, 1.0);
  control->setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
}

}  // namespace ferli
