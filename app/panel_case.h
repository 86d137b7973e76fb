// SPDX-License-Identifier: GPL-3.0-or-later
// The register's case behind the controls: the light edge with its cut
// corners, the two key fields and the green display window.
#pragma once

#include <QWidget>

namespace ferli {

class PanelCase : public QWidget {
  Q_OBJECT

 public:
  explicit PanelCase(QWidget* parent);
  void SetZoom(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintEdge(QPainter& painter) const;
  void PaintFields(QPainter& painter) const;

  double zoom_ = 1.0;
};

}  // namespace ferli
