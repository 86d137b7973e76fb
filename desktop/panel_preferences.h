// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop keeps beyond the register's own settings: the files
// opened last and the panel's zoom, and which dropped files the panel takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ferli {

// The files opened or saved last, the newest first, each once.
class RecentFiles {
 public:
  static constexpr std::size_t kMostKept = 8;

  explicit RecentFiles(std::vector<std::string> paths = {});
  void Add(const std::string& path);
  void Remove(const std::string& path);
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};

// The zoom steps of the panel; the one after or before zoom in the given
// direction (+1 larger, -1 smaller), or zoom itself at either end. A zoom
// between the steps goes to the nearest step in that direction.
inline constexpr double kZoomSteps[] = {1.0, 1.5, 2.0};
// The zoom of a panel that keeps none.
inline constexpr double kDefaultZoom = 1.0;
double NextZoom(double zoom, int direction);
// A kept zoom that is no step becomes the default.
double KnownZoom(double zoom);

// A file dropped on the panel is opened when it is one of the kinds the
// "Datei" menu opens: programming data (".fer"), a readout (".GOBD") or a
// macro (".tst", ".TST").
bool OpensOnDrop(const std::string& path);

}  // namespace ferli
