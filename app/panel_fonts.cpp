// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace ferli {

namespace {

// A font's pixel size is its em; the cell height of the register window's
// fonts includes the internal leading, about a sixth of it.
int EmOfCellHeight(int cellHeight, double zoom) {
  return qMax(4, static_cast<int>(std::lround(cellHeight * 0.85 * zoom)));
}

QFont Sized(QFont font, int cellHeight, double zoom) {
  font.setPixelSize(EmOfCellHeight(cellHeight, zoom));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

PanelFonts PanelFontsAt(double zoom) {
  const bool consolas = QFontDatabase::families().contains(QStringLiteral("Consolas"), Qt::CaseInsensitive);
  const QFont fixed =
      consolas ? QFont(QStringLiteral("Consolas")) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFont variable =
      consolas ? QFont(QStringLiteral("Consolas")) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  PanelFonts fonts;
  fonts.labels = Sized(variable, 10, zoom);
  fonts.lists = Sized(variable, 13, zoom);
  fonts.strip = Sized(fixed, 13, zoom);
  fonts.display = Sized(fixed, 14, zoom);
  fonts.display.setBold(true);
  return fonts;
}

}  // namespace ferli
