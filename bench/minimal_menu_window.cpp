// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for bench_start: a minimal Qt window with a menu bar that
// prints a line and ends once its first paint is flushed, by the same
// report the window uses.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include "first_paint_report.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("Datei"));
  file->addAction(QStringLiteral("Öffnen..."));
  window.setCentralWidget(new QLabel(QStringLiteral("Ferlidanti"), &window));
  window.resize(640, 480);
  new ferli::FirstPaintReport(&window);
  window.show();
  return QApplication::exec();
}
