// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the panel's controls painted ahead on a thread of their own
// while the window is still built, so that the first paint only copies
// them. A control takes its picture once; one that finds none, or one of
// another size (the panel zoomed, another screen), paints itself.
#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class QPainter;
class QWidget;

namespace ferli {

class PreparedPictures {
 public:
  struct Job {
    int id;
    QSize size;  // in device independent pixels
    // Paints the control at (0, 0) in size; it runs on the thread and may
    // only use what it holds (a font it made itself, no widget).
    std::function<void(QPainter&)> paint;
  };

  // The job for control as it is now: paint gets a painter in a copy of the
  // control's font, made on the thread, and the control's size.
  static Job JobFor(int id, const QWidget& control, std::function<void(QPainter&, const QSize&)> paint);

  // Paints control (a paint event's work) with its picture from prepared,
  // if it is there and fits; prepared is given up either way, since only
  // the first paint can use it. False where the control must paint itself.
  static bool PaintTaken(std::shared_ptr<PreparedPictures>& prepared, int id, QWidget& control);

  PreparedPictures(std::vector<Job> jobs, qreal devicePixelRatio);
  ~PreparedPictures();
  PreparedPictures(const PreparedPictures&) = delete;
  PreparedPictures& operator=(const PreparedPictures&) = delete;

  // The picture of id painted for size at devicePixelRatio, or a null image;
  // waits for the thread the first time.
  QImage Take(int id, const QSize& size, qreal devicePixelRatio);

 private:
  qreal devicePixelRatio_;
  std::map<int, QImage> pictures_;  // the thread's until it ends
  std::jthread painter_;
};

}  // namespace ferli
