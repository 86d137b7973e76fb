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
#include <thread>
#include <vector>

class QPainter;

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
