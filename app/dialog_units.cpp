// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_units.h"

#include <QDialog>
#include <QWidget>

namespace ferli {

namespace {

// The dialogs' font: 8 points at 96 dpi.
constexpr int kDialogFontPixels = 11;

}  // namespace

void SetUpPanelDialog(QDialog* dialog, const DluRect& size) {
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
