// SPDX-License-Identifier: GPL-3.0-or-later
// ferlidanti: the cash register companion on the desktop.
#include "desktop_app.h"

int main(int argc, char** argv) {
  ferli::DesktopApp app;
  return app.Run(argc, argv);
}
