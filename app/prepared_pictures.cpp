// SPDX-License-Identifier: GPL-3.0-or-later
#include "prepared_pictures.h"

#include <QPainter>
#include <utility>

namespace ferli {

// Qt paints into a QImage on any thread, fonts included.
PreparedPictures::PreparedPictures(std::vector<Job> jobs, qreal devicePixelRatio)
    : devicePixelRatio_(devicePixelRatio), painter_([this, jobs = std::move(jobs)] {
        for (const Job& job : jobs) {
          QImage picture(job.size * devicePixelRatio_, QImage::Format_ARGB32_Premultiplied);
          picture.setDevicePixelRatio(devicePixelRatio_);
          picture.fill(Qt::transparent);
          QPainter painter(&picture);
          job.paint(painter);
          painter.end();
          pictures_.emplace(job.id, std::move(picture));
        }
      }) {}

PreparedPictures::~PreparedPictures() = default;

QImage PreparedPictures::Take(int id, const QSize& size, qreal devicePixelRatio) {
  if (painter_.joinable()) painter_.join();
  const auto found = pictures_.find(id);
  if (found == pictures_.end()) return {};
  QImage picture = std::move(found->second);
  pictures_.erase(found);
  if (devicePixelRatio != devicePixelRatio_ || picture.size() != size * devicePixelRatio) return {};
  return picture;
}

}  // namespace ferli
