// SPDX-License-Identifier: GPL-3.0-or-later
// Where the controls of the front panel stand, in dialog units of the
// panel's dialog font, and how dialog units become pixels: one horizontal
// unit is 1.5 pixels and one vertical unit 1.625 pixels at 96 dpi, times
// the panel's zoom.
#pragma once

#include <string>
#include <vector>

namespace ferli {

struct DluRect {
  int x, y, width, height;
};

struct PixelRect {
  int x, y, width, height;
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
};

enum class PanelControlKind {
  KeyPicture,
  ArticleLabel,
  DisplayLine,
  Logo,
  PaperSlot,
  StripList,
  TransferList,
  MessageList,
};

struct PanelControl {
  int id;  // the control id; the logo and the paper slot have none (0)
  PanelControlKind kind;
  DluRect place;
  std::string objectName;  // "key1000", "label1030", "display1", "stripList", ...
};

inline constexpr DluRect kPanelSize{0, 0, 348, 325};

// Every control of the panel, in the order they are stacked from bottom
// to top (the lists lie over the keys and pictures).
const std::vector<PanelControl>& PanelControls();
const PanelControl* FindPanelControl(int id);

PixelRect ToPixels(const DluRect& rect, double zoom);

// The painted parts of the case, in pixels for the given zoom.
struct CasePainting {
  PixelRect articleKeyField;  // around the labels and the article keys
  PixelRect numberKeyField;   // around the display and the number keys
  PixelRect displayWindow;    // the green window behind the display lines
  int edgeBand;               // width of the edge band
  int cornerLeg;              // leg of the corner triangles
  int fieldCornerRadius;      // rounded corners of the fields and the window
};
CasePainting CasePaintingAt(double zoom);

}  // namespace ferli
