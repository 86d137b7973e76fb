// SPDX-License-Identifier: GPL-3.0-or-later
// For measuring the start: once the watched window's first paint is done
// and flushed, a line on stdout and the program ends.
#pragma once

#include <QObject>

namespace ferli {

class FirstPaintReport : public QObject {
  Q_OBJECT

 public:
  // Watches window; its first paint event posts the report, which runs
  // after the paint's flush to the window system.
  explicit FirstPaintReport(QWidget* window);

  // The environment variable that asks for the report.
  static constexpr const char* kVariable = "FERLIDANTI_FIRST_PAINT_EXIT";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool painted_ = false;
};

}  // namespace ferli
