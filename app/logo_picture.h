// SPDX-License-Identifier: GPL-3.0-or-later
// The product's name plate on the register's front.
#pragma once

#include <QWidget>
#include <memory>

#include "prepared_pictures.h"

namespace ferli {

class LogoPicture : public QWidget {
  Q_OBJECT

 public:
  explicit LogoPicture(QWidget* parent);

  // The logo's id among the panel's pictures painted ahead (keys have theirs).
  static constexpr int kPictureId = 0;
  // The painting of the logo as it is now, for painting it ahead; its first
  // paint then takes the picture from pictures.
  PreparedPictures::Job PaintJob() const;
  void PaintAhead(std::shared_ptr<PreparedPictures> pictures);
  bool WaitsForPictureAhead() const { return prepared_ != nullptr; }

  // The logo of size at (0, 0) in painter's font.
  static void PaintLogo(QPainter& painter, const QSize& size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<PreparedPictures> prepared_;
};

}  // namespace ferli
