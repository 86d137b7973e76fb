// SPDX-License-Identifier: GPL-3.0-or-later
#include "prepared_pictures.h"

#include <QFont>
#include <QPainter>
#include <QWidget>
#include <utility>

namespace ferli {

// Carries a control's painting from the window's thread to a worker and back. JobFor copies what
// the painting needs, the constructor's thread turns each job into an image, and PaintTaken draws
// that image in the control's first paint event. Take joins the thread before it touches the map,
// which is why the map needs no lock.
PreparedPictures::Job PreparedPictures::JobFor(int id, const QWidget& control,
                                               std::function<void(QPainter&, const QSize&)> paint) {
  // The thread makes its own font from the description: a QFont shared
  // with the window's thread would share its cached glyphs as well.
  return {id, control.size(),
          [size = control.size(), font = control.font().toString(), paint = std::move(paint)](QPainter& painter) {
            QFont own;
            own.fromString(font);
            painter.setFont(own);
            paint(painter, size);
          }};
}

bool PreparedPictures::PaintTaken(std::shared_ptr<PreparedPictures>& prepared, int id, QWidget& control) {
  // Empties the control's pointer before anything can fail, while the local copy keeps the
  // pictures alive until the drawing is done.
  const std::shared_ptr<PreparedPictures> pictures = std::exchange(prepared, nullptr);
  if (!pictures) return false;
  const QImage picture = pictures->Take(id, control.size(), control.devicePixelRatioF());
  if (picture.isNull()) return false;
  QPainter(&control).drawImage(QPoint(0, 0), picture);
  return true;
}

// Qt paints into a QImage on any thread, fonts included.
PreparedPictures::PreparedPictures(std::vector<Job> jobs, qreal devicePixelRatio)
    : devicePixelRatio_(devicePixelRatio), painter_([this, jobs = std::move(jobs)] {
        for (const Job& job : jobs) {
          // The image is sized in device pixels: 24 x 24 at ratio 1.5 gives 36 x 36. The ratio set
          // next lets the job paint in the control's own units.
          QImage picture(job.size * devicePixelRatio_, QImage::Format_ARGB32_Premultiplied);
          picture.setDevicePixelRatio(devicePixelRatio_);
          // A new QImage holds undefined pixels, which would show wherever the job paints nothing.
          picture.fill(Qt::transparent);
          QPainter painter(&picture);
          job.paint(painter);
          painter.end();
          pictures_.emplace(job.id, std::move(picture));
        }
      }) {}

// painter_ is declared last and so destroyed first; its destructor joins, so the thread ends
// before the map it writes to goes.
PreparedPictures::~PreparedPictures() = default;

QImage PreparedPictures::Take(int id, const QSize& size, qreal devicePixelRatio) {
  if (painter_.joinable()) painter_.join();
  const auto found = pictures_.find(id);
  if (found == pictures_.end()) return {};
  QImage picture = std::move(found->second);
  pictures_.erase(found);
  // The picture has already left the map, so one that does not fit is dropped and a later call
  // finds nothing.
  if (devicePixelRatio != devicePixelRatio_ || picture.size() != size * devicePixelRatio) return {};
  return picture;
}

}  // namespace ferli
