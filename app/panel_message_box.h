// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes: title "Ferlidanti" and German buttons,
// whether or not Qt's German translation is installed.
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

class QWidget;

namespace ferli {

class PanelMessageBox {
 public:
  // A notice with "OK".
  static void Inform(QWidget* parent, const QString& text);
  // A question with "Ja" and "Nein"; true for "Ja".
  static bool AskYesNo(QWidget* parent, const QString& text);
  // The same question where closing the box (its X, Escape) puts the
  // decision off: nothing then, "Ja" true, "Nein" false.
  static std::optional<bool> AskYesNoOrNotNow(QWidget* parent, const QString& text);
  // An error of the serial line, under the title the register's users know.
  static void PortError(QWidget* parent, const QString& text);

 private:
  static QMessageBox::StandardButton Run(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton hiddenEscape = QMessageBox::NoButton);
};

}  // namespace ferli
