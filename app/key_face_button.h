// SPDX-License-Identifier: GPL-3.0-or-later
// One key of the register's front: a button that draws its own face
// (normal and pressed) with vector shapes, so it stays sharp at any size.
// A press emits keyPressed at once, as a real key acts when it goes down;
// a double click is two presses (the widget's double click is a press).
#pragma once

#include <QAbstractButton>
#include <memory>

#include "key_buttons.h"
#include "prepared_pictures.h"

namespace ferli {

class KeyFaceButton : public QAbstractButton {
  Q_OBJECT

 public:
  KeyFaceButton(const KeyButton& key, QWidget* parent);

  const KeyButton& Key() const { return key_; }
  QSize sizeHint() const override { return {24, 24}; }

  // The painting of this key's face as it is now, for painting it ahead;
  // its first paint then takes the picture from pictures.
  PreparedPictures::Job PaintJob() const;
  void PaintAhead(std::shared_ptr<PreparedPictures> pictures);
  bool WaitsForPictureAhead() const { return prepared_ != nullptr; }

  // A key of size at (0, 0) in painter's font, up or down.
  static void PaintKey(QPainter& painter, const QSize& size, const KeyButton& key, bool down);

 Q_SIGNALS:
  void keyPressed(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static void PaintFace(QPainter& painter, const QRectF& face, const KeyButton& key);

  const KeyButton& key_;
  std::shared_ptr<PreparedPictures> prepared_;
};

}  // namespace ferli
