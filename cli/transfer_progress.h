// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a transfer on the console: a bar on stderr, drawn only
// when stderr is a terminal, for the bytes of a readout as they arrive and
// for the bytes of a macro as the register echoes them. The meter counts
// what was done, also for the line that ends a transfer.
#pragma once

#include <cstdint>
#include <string>

#include "link_controller.h"
#include "transfer_meter.h"

namespace ferli::cli {

class TransferProgress {
 public:
  explicit TransferProgress(bool draw);

  using Before = TransferMeter::Before;
  static Before Look(const RegisterLink& link) { return TransferMeter::Look(link); }

  // The macro that is sent: its bytes that go on the line are the total.
  void ExpectMacro(const std::string& path) { meter_.ExpectMacro(path); }
  // After a byte from the line was handled; answered: a byte went back.
  void Received(const Before& before, uint8_t byte, bool answered);
  // After a tick; answered: it sent a byte.
  void Ticked(const Before& before, bool answered);
  // Ends the bar's line, so that a notice stands on a line of its own.
  void BreakLine();

  uint32_t MacroBytesSent() const { return meter_.MacroBytesSent(); }
  bool ClockSet() const { return meter_.ClockSet(); }

 private:
  void Show(uint32_t done, uint32_t total);

  TransferMeter meter_;
  bool draw_;
  bool shown_ = false;
  int drawnPercent_ = -1;
};

}  // namespace ferli::cli
