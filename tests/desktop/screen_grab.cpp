// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a picture of the whole screen of the display it runs on, so that a
// program running under a real X server can be looked at.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("Usage: ferli_screen_grab FILE.png\n", stderr);
    return 2;
  }
  return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
