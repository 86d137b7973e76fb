// SPDX-License-Identifier: GPL-3.0-or-later
// "Eingabe Bedienernummer": the number of an operator key; "OK" presents
// that key on the register as if it were held to the lock. A number that
// is not 1..31 keeps the dialog open with its message.
#pragma once

#include <QDialog>

class QLineEdit;

namespace ferli {

class RegisterSession;

class OperatorKeyDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OperatorKeyDialog(RegisterSession& session, QWidget* parent = nullptr);

 public Q_SLOTS:
  void accept() override;

 private:
  RegisterSession& session_;
  QLineEdit* number_ = nullptr;
};

}  // namespace ferli
