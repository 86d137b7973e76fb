// SPDX-License-Identifier: GPL-3.0-or-later
#include "logo_picture.h"

#include <QPainter>
#include <utility>

#include "panel_colours.h"
#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

namespace {

constexpr int kSmallestPixelSize = 6;

qreal WidthAt(QFont font, const QString& text, int pixelSize) {
  font.setPixelSize(pixelSize);
  return QFontMetricsF(font).horizontalAdvance(text);
}

// A size from largest down to the smallest at which the text is no wider
// than room. The width grows in step with the size, so the size that
// proportion gives is taken once it fits, and a smaller one only where it
// does not: every size tried loads a font of its own, and the start pays
// for each.
int FittingPixelSize(const QFont& font, const QString& text, int largest, qreal room) {
  const qreal widest = WidthAt(font, text, largest);
  if (largest <= kSmallestPixelSize || widest <= room) return largest;
  int size = qBound(kSmallestPixelSize, static_cast<int>(largest * room / widest), largest - 1);
  while (size > kSmallestPixelSize && WidthAt(font, text, size) > room) --size;
  return size;
}

}  // namespace

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("logo"));
  setAccessibleName(FromText(texts::panel::kLogo));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

PreparedPictures::Job LogoPicture::PaintJob() const {
  return PreparedPictures::JobFor(kPictureId, *this, &LogoPicture::PaintLogo);
}

void LogoPicture::PaintAhead(std::shared_ptr<PreparedPictures> pictures) { prepared_ = std::move(pictures); }

void LogoPicture::paintEvent(QPaintEvent*) {
  if (PreparedPictures::PaintTaken(prepared_, kPictureId, *this)) return;
  QPainter painter(this);
  PaintLogo(painter, size());
}

void LogoPicture::PaintLogo(QPainter& painter, const QSize& size) {
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal width = size.width();
  const qreal height = size.height();
  const QRectF plate =
      QRectF(QPointF(0, 0), QSizeF(size)).adjusted(width * 0.06, height * 0.22, -width * 0.06, -height * 0.22);
  QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
  metal.setColorAt(0, QColor(228, 226, 218));
  metal.setColorAt(0.5, QColor(190, 188, 180));
  metal.setColorAt(1, QColor(150, 148, 142));
  painter.setPen(QPen(colours::kKeyFieldPen, qMax<qreal>(1, height / 40.0)));
  painter.setBrush(metal);
  const qreal radius = plate.height() * 0.3;
  painter.drawRoundedRect(plate, radius, radius);

  QFont font = painter.font();
  font.setBold(true);
  font.setLetterSpacing(QFont::PercentageSpacing, 112);
  const QString name = QStringLiteral("FERLIDANTI");
  font.setPixelSize(
      FittingPixelSize(font, name, qMax(6, static_cast<int>(plate.height() * 0.62)), plate.width() * 0.86));
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 150));
  painter.drawText(plate.translated(0, plate.height() * 0.04), Qt::AlignCenter, name);
  painter.setPen(colours::kDialogBackground);
  painter.drawText(plate, Qt::AlignCenter, name);
}

}  // namespace ferli
