// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for bench_start: a minimal Qt window with a menu bar that
// prints a line and ends once its first paint is flushed.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, this, [] {
        std::fputs("first paint flushed\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("Datei"));
  file->addAction(QStringLiteral("Öffnen..."));
  window.setCentralWidget(new QLabel(QStringLiteral("Ferlidanti"), &window));
  window.resize(640, 480);
  window.installEventFilter(new FirstPaint(&window));
  window.show();
  return QApplication::exec();
}
