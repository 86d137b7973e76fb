// SPDX-License-Identifier: GPL-3.0-or-later
// The product's name plate on the register's front.
#pragma once

#include <QWidget>

namespace ferli {

class LogoPicture : public QWidget {
  Q_OBJECT

 public:
  explicit LogoPicture(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ferli
