// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_preferences.h"

#include <algorithm>
#include <utility>

namespace ferli {

// Keeps a list of paths without duplicates, newest first, moves a zoom along kZoomSteps and tests
// the ending of a path. The constructor adds its paths from back to front, so the first one given
// ends up in front again, while empty and repeated ones drop out.
RecentFiles::RecentFiles(std::vector<std::string> paths) {
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) Add(*it);
}

void RecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  Remove(path);
  paths_.insert(paths_.begin(), path);
  if (paths_.size() > kMostKept) paths_.resize(kMostKept);
}

void RecentFiles::Remove(const std::string& path) { std::erase(paths_, path); }

double NextZoom(double zoom, int direction) {
  if (direction > 0) {
    for (const double step : kZoomSteps) {
      // The tolerance keeps a zoom that differs from a step only by rounding from getting that
      // same step back.
      if (step > zoom + 1e-9) return step;
    }
  } else {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
      if (*it < zoom - 1e-9) return *it;
    }
  }
  return zoom;
}

double KnownZoom(double zoom) {
  for (const double step : kZoomSteps) {
    if (zoom > step - 1e-9 && zoom < step + 1e-9) return step;
  }
  return kDefaultZoom;
}

bool OpensOnDrop(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto endsWith = [&name](std::string_view suffix) {
    // A name that is nothing but the suffix, such as ".fer", does not count.
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return endsWith(".fer") || endsWith(".FER") || endsWith(".GOBD") || endsWith(".tst") || endsWith(".TST");
}

}  // namespace ferli
