// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the register without a window, key step by key step, as the console
// register does: the start from a file, then each step of a key string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "key_script.h"
#include "link_controller.h"
#include "recording_panel.h"

namespace ferli {

class KeySession {
 public:
  // The PC clock stands at startClock and moves only with {T n} steps.
  explicit KeySession(uint32_t startClock);
  ~KeySession();

  KeySession(const KeySession&) = delete;
  KeySession& operator=(const KeySession&) = delete;

  // Starts as the desktop starts: LoadFile on the path (empty: a path that
  // does not exist, so the register starts cleared), then one cycle.
  int Start(const std::string& loadPath);
  void Run(const KeyStep& step);

  // Lines printed since the last call, in the PC character set.
  std::vector<std::string> TakePrinted();
  // The display lines as the front panel shows them (PC character set).
  std::string DisplayLine1() const;
  std::string DisplayLine2() const;

  // The register's session, for what only loads, saves and presses keys;
  // the link, for what talks to a register on the line.
  RegisterSession& Session() { return session_; }
  RegisterLink& Link() { return link_; }
  RecordingPanel& Panel() { return panel_; }
  uint32_t Clock() const { return clock_; }

 private:
  static void LinePrinted(const uint8_t* line);

  RecordingPanel panel_;
  RegisterSession session_;
  RegisterLink link_;
  uint32_t clock_;
  std::vector<std::string> printed_;
};

}  // namespace ferli
