// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the system's font list on a thread of its own while the window
// builds its controls: the first measured text would wait for that list
// (fontconfig's configuration and every installed font), and the panel's
// controls need no font until their fonts are set.
#pragma once

#include <thread>

namespace ferli {

class FontWarmUp {
 public:
  // Needs the application object; ends (joins) before it goes.
  FontWarmUp();
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

 private:
  std::jthread reader_;
};

}  // namespace ferli
