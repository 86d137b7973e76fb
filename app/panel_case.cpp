// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_case.h"

#include <QPainter>
#include <QPolygon>

#include "panel_colours.h"
#include "panel_layout.h"

namespace ferli {

namespace {

// Paints the case in layers: the palette's background, then the edge, then the key fields and the
// display window. The zoom is the only state; both painting steps ask CasePaintingAt for their
// measures at that zoom on each paint, so nothing has to be kept in step with it. The right and
// bottom sides are measured from the widget's current width and height, which SetZoom leaves as
// they are.
QRect ToQRect(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

PanelCase::PanelCase(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panelCase"));
  // A child widget does not fill its background by itself; without this the Window colour set
  // below would not be painted.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colours::kDialogBackground);
  palette.setColor(QPalette::WindowText, colours::kDialogText);
  setPalette(palette);
  setFocusPolicy(Qt::StrongFocus);
}

void PanelCase::SetZoom(double zoom) {
  zoom_ = zoom;
  update();
}

void PanelCase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintEdge(painter);
  // Switched on only now, so that the bands and lines of the edge stay on whole pixels, while the
  // rounded fields get smooth corners.
  painter.setRenderHint(QPainter::Antialiasing);
  PaintFields(painter);
}

// A band along the four edges and a triangle in each corner, then the
// light line that runs around the case with its corners cut off.
void PanelCase::PaintEdge(QPainter& painter) const {
  const CasePainting case_ = CasePaintingAt(zoom_);
  const int w = width();
  const int h = height();
  const int band = case_.edgeBand;
  const int leg = case_.cornerLeg;
  painter.setPen(colours::kCaseEdge);
  painter.setBrush(colours::kCaseEdge);
  // An outline one pixel wide makes drawRect cover one pixel more than its width and height, hence
  // the - 1: a band of 4 is drawn with height 3 and fills rows 0 to 3.
  painter.drawRect(0, 0, w - 1, band - 1);
  painter.drawRect(0, h - band, w - 1, band - 1);
  painter.drawRect(0, 0, band - 1, h - 1);
  painter.drawRect(w - band, 0, band - 1, h - 1);
  painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(leg, 0), QPoint(0, leg)}));
  painter.drawPolygon(QPolygon({QPoint(w, 0), QPoint(w - leg, 0), QPoint(w, leg)}));
  painter.drawPolygon(QPolygon({QPoint(0, h), QPoint(leg, h), QPoint(0, h - leg)}));
  painter.drawPolygon(QPolygon({QPoint(w, h), QPoint(w - leg, h), QPoint(w, h - leg)}));

  // Rounds to the nearest pixel, for values that are not negative: 51 at zoom 1.5 is 76.5 and
  // becomes 77.
  const auto z = [this](int pixels) { return static_cast<int>(pixels * zoom_ + 0.5); };
  // A small zoom can round the width to 0, which Qt takes as a pen that ignores scaling; qMax
  // keeps it at 1.
  painter.setPen(QPen(colours::kCaseLine, qMax(1, z(3)), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(
      QPolygon({QPoint(z(51), z(1)), QPoint(w - z(49), z(1)), QPoint(w - z(1), z(50)), QPoint(w - z(1), h - z(51)),
                QPoint(w - z(51), h - z(1)), QPoint(z(51), h - z(1)), QPoint(z(1), h - z(51)), QPoint(z(1), z(50))}));
}

void PanelCase::PaintFields(QPainter& painter) const {
  const CasePainting case_ = CasePaintingAt(zoom_);
  const qreal radius = case_.fieldCornerRadius / 2.0;  // the corner ellipse is the radius twice
  painter.setBrush(colours::kDialogBackground);
  painter.setPen(QPen(colours::kKeyFieldPen, qMax(1.0, 2 * zoom_)));
  painter.drawRoundedRect(ToQRect(case_.articleKeyField), radius, radius);
  painter.drawRoundedRect(ToQRect(case_.numberKeyField), radius, radius);
  painter.setBrush(colours::kDisplayGreen);
  painter.setPen(QPen(Qt::black, qMax(1.0, zoom_)));
  painter.drawRoundedRect(ToQRect(case_.displayWindow), radius, radius);
}

}  // namespace ferli
