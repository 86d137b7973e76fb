// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_layout.h"

#include <cmath>

namespace ferli {

namespace {

// Builds the panel's table of controls once, in dialog units, and turns places from it into pixels
// for a given zoom. PanelControls keeps the table, FindPanelControl looks an id up in it and
// ToPixels scales a place. CasePaintingAt takes the pixels of a few corner controls and lays the
// painted fields around them, so a field follows when its corner controls move. The ids it names
// must therefore stay in the table.
constexpr double kPixelsPerHorizontalUnit = 1.5;
constexpr double kPixelsPerVerticalUnit = 1.625;

constexpr int kLabelRows[15] = {35, 52, 71, 88, 107, 124, 143, 160, 179, 196, 215, 232, 251, 268, 287};
constexpr int kArticleKeyRows[15] = {31, 48, 67, 84, 103, 120, 139, 157, 175, 193, 211, 229, 247, 265, 283};
constexpr int kNumberKeyColumns[5] = {42, 62, 84, 104, 126};
constexpr int kNumberKeyRows[4] = {224, 243, 261, 280};

std::vector<PanelControl> BuildPanelControls() {
  std::vector<PanelControl> controls;
  controls.push_back({0, PanelControlKind::PaperSlot, {24, 75, 140, 47}, "paperSlot"});
  controls.push_back({0, PanelControlKind::Logo, {30, 121, 126, 47}, "logo"});
  for (int row = 0; row < 15; ++row) {
    // The first column's labels stand at x 171 or 172 with widths of 54,
    // the second column's at x 247 with widths of 51 or 52; the first and
    // narrower value serves all.
    const int left = 1030 + row;
    controls.push_back(
        {left, PanelControlKind::ArticleLabel, {171, kLabelRows[row], 54, 8}, "label" + std::to_string(left)});
    controls.push_back({left + 15,
                        PanelControlKind::ArticleLabel,
                        {247, kLabelRows[row], 51, 8},
                        "label" + std::to_string(left + 15)});
    // Row 0 makes keys 1000 and 1015 beside labels 1030 and 1045; row 14 ends the columns with
    // 1014, 1029, 1044 and 1059. A label's id is its key's id plus 30.
    const int key = 1000 + row;
    controls.push_back(
        {key, PanelControlKind::KeyPicture, {226, kArticleKeyRows[row], 16, 15}, "key" + std::to_string(key)});
    controls.push_back({key + 15,
                        PanelControlKind::KeyPicture,
                        {300, kArticleKeyRows[row], 16, 15},
                        "key" + std::to_string(key + 15)});
  }
  for (int column = 0; column < 5; ++column) {
    for (int row = 0; row < 4; ++row) {
      // The ids run down each column: column 1, row 2 gives 1060 + 4 + 2 = 1066, and column 4, row
      // 3 gives the last one, 1079.
      const int key = 1060 + column * 4 + row;
      controls.push_back({key,
                          PanelControlKind::KeyPicture,
                          {kNumberKeyColumns[column], kNumberKeyRows[row], 16, 15},
                          "key" + std::to_string(key)});
    }
  }
  controls.push_back({1080, PanelControlKind::DisplayLine, {42, 188, 98, 8}, "display1"});
  controls.push_back({1081, PanelControlKind::DisplayLine, {42, 199, 98, 8}, "display2"});
  controls.push_back({1090, PanelControlKind::StripList, {30, 15, 128, 99}, "stripList"});
  controls.push_back({1091, PanelControlKind::TransferList, {4, 62, 158, 121}, "transferList"});
  controls.push_back({1092, PanelControlKind::MessageList, {16, 3, 316, 181}, "messageList"});
  return controls;
}

int Scaled(int units, double pixelsPerUnit, double zoom) {
  return static_cast<int>(std::lround(units * pixelsPerUnit * zoom));
}

// Needs an id other than 0 that the table holds, since the found control is dereferenced at once.
PixelRect PixelsOf(int id, double zoom) { return ToPixels(FindPanelControl(id)->place, zoom); }

}  // namespace

const std::vector<PanelControl>& PanelControls() {
  static const std::vector<PanelControl> controls = BuildPanelControls();
  return controls;
}

const PanelControl* FindPanelControl(int id) {
  for (const PanelControl& control : PanelControls()) {
    // The logo and the paper slot share id 0, so 0 finds nothing. The pointer stays valid, as the
    // table is not changed once built.
    if (control.id == id && id != 0) return &control;
  }
  return nullptr;
}

// Both corners are rounded from dialog units, so neighbouring controls
// keep their distance at every zoom.
PixelRect ToPixels(const DluRect& rect, double zoom) {
  const int left = Scaled(rect.x, kPixelsPerHorizontalUnit, zoom);
  const int top = Scaled(rect.y, kPixelsPerVerticalUnit, zoom);
  const int right = Scaled(rect.x + rect.width, kPixelsPerHorizontalUnit, zoom);
  const int bottom = Scaled(rect.y + rect.height, kPixelsPerVerticalUnit, zoom);
  // The size is the difference of rounded corners and can vary by a pixel. At zoom 1, key 1000
  // spans 50.375 to 74.75, so 50 to 75, and is 25 high; key 1001 spans 78 to 102.375 and is 24
  // high.
  return {left, top, right - left, bottom - top};
}

CasePainting CasePaintingAt(double zoom) {
  const auto px = [zoom](int pixels) { return static_cast<int>(std::lround(pixels * zoom)); };
  const PixelRect firstLabel = PixelsOf(1030, zoom);
  const PixelRect firstKey = PixelsOf(1000, zoom);
  const PixelRect lastKey = PixelsOf(1029, zoom);
  const PixelRect line1 = PixelsOf(1080, zoom);
  const PixelRect line2 = PixelsOf(1081, zoom);
  const PixelRect enterKey = PixelsOf(1079, zoom);

  CasePainting painting{};
  const int fieldLeft = firstLabel.x - px(10);
  // The top comes from the key, not the label, because the first key stands higher (31 against 35
  // units).
  const int fieldTop = firstKey.y - px(10);
  const int fieldBottom = lastKey.Bottom() + px(10);
  painting.articleKeyField = {fieldLeft, fieldTop, lastKey.Right() + px(10) - fieldLeft, fieldBottom - fieldTop};
  const int numberLeft = line1.x - px(20);
  const int numberTop = line1.y - px(25);
  // Both fields share fieldBottom, so they end on one line. At zoom 1 this one spans x 43 to 233,
  // and the article field begins at 247.
  painting.numberKeyField = {numberLeft, numberTop, enterKey.Right() + px(20) - numberLeft, fieldBottom - numberTop};
  const int windowLeft = line1.x - px(5);
  const int windowTop = line1.y - px(5);
  painting.displayWindow = {windowLeft, windowTop, line1.Right() + px(5) - windowLeft,
                            line2.Bottom() + px(5) - windowTop};
  painting.edgeBand = px(3);
  painting.cornerLeg = px(50);
  painting.fieldCornerRadius = px(10);
  return painting;
}

}  // namespace ferli
