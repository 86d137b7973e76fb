// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts of the front panel: Consolas where it is installed, else the
// system's monospace font for the printer strip and the display and its
// general font for the labels and the lists.
#pragma once

#include <QFont>

namespace ferli {

struct PanelFonts {
  QFont labels;   // article labels: cell height 10 pixels
  QFont lists;    // notice and transfer lists: cell height 13 pixels
  QFont strip;    // printer strip: cell height 13 pixels, fixed pitch
  QFont display;  // the two display lines: fixed pitch, so the columns line up
};

PanelFonts PanelFontsAt(double zoom);

}  // namespace ferli
