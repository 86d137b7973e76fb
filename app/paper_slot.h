// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's paper slot, out of which the printer strip comes.
#pragma once

#include <QWidget>

namespace ferli {

class PaperSlot : public QWidget {
  Q_OBJECT

 public:
  // slitFraction: where the slit lies, as a fraction of the height (the
  // bottom of the printer strip).
  PaperSlot(double slitFraction, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double slitFraction_;
};

}  // namespace ferli
