// SPDX-License-Identifier: GPL-3.0-or-later
#include "logo_picture.h"

#include <QPainter>

#include "panel_colours.h"

namespace ferli {

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("logo"));
  setAccessibleName(QStringLiteral("Ferlidanti"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF plate = QRectF(rect()).adjusted(width() * 0.06, height() * 0.22, -width() * 0.06, -height() * 0.22);
  QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
  metal.setColorAt(0, QColor(228, 226, 218));
  metal.setColorAt(0.5, QColor(190, 188, 180));
  metal.setColorAt(1, QColor(150, 148, 142));
  painter.setPen(QPen(colours::kKeyFieldPen, qMax<qreal>(1, height() / 40.0)));
  painter.setBrush(metal);
  const qreal radius = plate.height() * 0.3;
  painter.drawRoundedRect(plate, radius, radius);

  QFont font = painter.font();
  font.setBold(true);
  font.setLetterSpacing(QFont::PercentageSpacing, 112);
  font.setPixelSize(qMax(6, static_cast<int>(plate.height() * 0.62)));
  const QString name = QStringLiteral("FERLIDANTI");
  while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(name) > plate.width() * 0.86) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 150));
  painter.drawText(plate.translated(0, plate.height() * 0.04), Qt::AlignCenter, name);
  painter.setPen(colours::kDialogBackground);
  painter.drawText(plate, Qt::AlignCenter, name);
}

}  // namespace ferli
