// SPDX-License-Identifier: GPL-3.0-or-later
// One key of the register's front: a button that draws its own face
// (normal and pressed) with vector shapes, so it stays sharp at any size.
// A press emits keyPressed at once, as a real key acts when it goes down;
// a double click is two presses (the widget's double click is a press).
#pragma once

#include <QAbstractButton>

#include "key_buttons.h"

namespace ferli {

class KeyFaceButton : public QAbstractButton {
  Q_OBJECT

 public:
  KeyFaceButton(const KeyButton& key, QWidget* parent);

  const KeyButton& Key() const { return key_; }
  QSize sizeHint() const override { return {24, 24}; }

 Q_SIGNALS:
  void keyPressed(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintFace(QPainter& painter, const QRectF& face) const;

  const KeyButton& key_;
};

}  // namespace ferli
