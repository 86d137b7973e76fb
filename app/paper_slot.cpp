// SPDX-License-Identifier: GPL-3.0-or-later
#include "paper_slot.h"

#include <QPainter>

#include "panel_colours.h"
#include "program_texts.h"
#include "qt_text.h"

namespace ferli {

// Draws the slot in two layers, a shaded cover and a dark slit, both centred on the height that
// slitFraction gives. Their heights derive from one measure, lip, so they keep their proportions
// when the widget is resized. Mouse events pass through to what lies beneath.
PaperSlot::PaperSlot(double slitFraction, QWidget* parent) : QWidget(parent), slitFraction_(slitFraction) {
  setObjectName(QStringLiteral("paperSlot"));
  setAccessibleName(FromText(texts::panel::kPaperSlot));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaperSlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal slitY = height() * slitFraction_;
  // Half the cover's height, at least 3 pixels. With height 100 and slitFraction 0.5, lip is 12:
  // the cover runs from 38 to 62 and the slit from 47.36 to 52.64.
  const qreal lip = qMax<qreal>(3, height() * 0.12);
  // The printer's cover: a dark raised band around the slit.
  const QRectF cover(width() * 0.02, slitY - lip, width() * 0.96, lip * 2);
  QLinearGradient shade(cover.topLeft(), cover.bottomLeft());
  shade.setColorAt(0, QColor(92, 88, 120));
  shade.setColorAt(1, QColor(30, 28, 46));
  painter.setPen(QPen(colours::kKeyFieldPen, qMax<qreal>(1, height() / 50.0)));
  painter.setBrush(shade);
  painter.drawRoundedRect(cover, lip * 0.8, lip * 0.8);
  // The slit itself.
  const QRectF slit(width() * 0.07, slitY - lip * 0.22, width() * 0.86, lip * 0.44);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(8, 8, 12));
  painter.drawRoundedRect(slit, lip * 0.2, lip * 0.2);
}

}  // namespace ferli
