// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "dialog_units.h"
#include "program_texts.h"
#include "qt_text.h"
#include "small_commands.h"

namespace ferli {

// Builds the whole dialog at fixed places given in dialog units: an icon, three lines of text, the
// settings path with its heading, and OK. SetUpPanelDialog fixes the size first, and PlaceInDialog
// then positions the labels and the button. The icon is converted by hand, since its pixel size is
// also needed to choose the pixmap. Clicking OK accepts the dialog.
AboutDialog::AboutDialog(const std::string& settingsPath, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(FromText(texts::about::kCaption));
  // Below the maker's lines, the settings file the program reads and writes.
  SetUpPanelDialog(this, {0, 0, 271, 106});

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  const PixelRect iconPlace = ToPixels({11, 17, 21, 20}, 1.0);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconPlace.width, iconPlace.height));
  icon->setGeometry(iconPlace.x, iconPlace.y, iconPlace.width, iconPlace.height);

  // One place for each text AboutLines returns, matched by index; both arrays have the fixed size
  // 3, so a fourth line needs a fourth rectangle.
  constexpr std::array<DluRect, 3> kLines = {{{40, 10, 119, 8}, {40, 23, 168, 8}, {42, 36, 168, 8}}};
  const std::array<std::string, 3> lines = AboutLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* line = new QLabel(FromPcText(lines[i]), this);
    line->setObjectName(QStringLiteral("aboutLine%1").arg(i + 1));
    line->setTextFormat(Qt::PlainText);
    PlaceInDialog(line, kLines[i]);
  }
  auto* heading = new QLabel(FromText(texts::about::kSettingsHeading), this);
  heading->setObjectName(QStringLiteral("settingsHeading"));
  PlaceInDialog(heading, {11, 58, 250, 8});
  auto* settings = new QLabel(FromPath(settingsPath), this);
  settings->setObjectName(QStringLiteral("settingsPath"));
  // Keeps a path that contains something like <b> from being read as markup.
  settings->setTextFormat(Qt::PlainText);
  settings->setTextInteractionFlags(Qt::TextSelectableByMouse);
  settings->setWordWrap(true);
  settings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label's height is fixed, so a very long path can wrap past its end; the tooltip still
  // holds it whole.
  settings->setToolTip(settings->text());
  settings->setAccessibleName(FromText(texts::about::kSettingsFile));
  PlaceInDialog(settings, {11, 68, 250, 32});

  auto* ok = new QPushButton(FromText(texts::buttons::kOk), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  PlaceInDialog(ok, {214, 7, 50, 14});
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace ferli
