// SPDX-License-Identifier: GPL-3.0-or-later
// The report of the first painted window, for measuring the start.
#include "first_paint_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace ferli {

FirstPaintReport::FirstPaintReport(QWidget* window) : QObject(window) { window->installEventFilter(this); }

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    // The paint event comes before the flush of the same repaint: the
    // queued report runs once that is done.
    QTimer::singleShot(0, this, [] {
      std::fputs("first paint flushed\n", stdout);
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ferli
