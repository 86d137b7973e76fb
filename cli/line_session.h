// SPDX-License-Identifier: GPL-3.0-or-later
// The PC side of a transfer on the console: the register link driven by a
// 50 ms tick, and woken in between whenever the serial port's monitor thread
// has bytes or errors waiting for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "key_session.h"
#include "transfer_progress.h"

namespace ferli::cli {

class LineSession {
 public:
  explicit LineSession(KeySession& session);
  ~LineSession();

  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // Opens the line; false with the eight notice lines and the reason on
  // stderr.
  bool Open(const std::string& device);
  // Runs ticks and received bytes until the transfer that was started has
  // ended, printing notices and a progress bar on stderr as they appear.
  void RunTransfer();
  TransferProgress& Progress() { return progress_; }

 private:
  void Wake();
  void HandleReceivedBytes();
  void PrintNewLines();
  void PrintPortErrors(bool duringTransfer);

  KeySession& session_;
  std::mutex wakeLock_;
  std::condition_variable woken_;
  bool wakePending_ = false;  // guarded by wakeLock_
  std::size_t messagesPrinted_ = 0;
  std::size_t transferLinesPrinted_ = 0;
  TransferProgress progress_;
};

}  // namespace ferli::cli
