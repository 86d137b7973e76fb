// The progress of a transfer on the console: a bar on stderr, drawn only
// when stderr is a terminal, for the bytes of a readout as they arrive and
// for the bytes of a macro as the register echoes them. It also counts what
// was done, for the line that ends a transfer.
#pragma once

#include <cstdint>
#include <string>

#include "register_link.h"

namespace ferli::cli {

class TransferProgress {
 public:
  explicit TransferProgress(bool draw);

  // Where the link stood before a byte from the line or a tick was handled.
  struct Before {
    uint8_t linkState = 0;
    uint8_t phase = 0;
    uint32_t count = 0;
    uint8_t lastSent = 0;
  };
  static Before Look(const RegisterLink& link);

  // The macro that is sent: its bytes that go on the line are the total.
  void ExpectMacro(const std::string& path);
  // After a byte from the line was handled; answered: a byte went back.
  void Received(const Before& before, uint8_t byte, bool answered);
  // After a tick; answered: it sent a byte.
  void Ticked(const Before& before, bool answered);
  // Ends the bar's line, so that a notice stands on a line of its own.
  void BreakLine();

  uint32_t MacroBytesSent() const { return macroSent_; }
  bool ClockSet() const { return clockSet_; }

 private:
  void Show(uint32_t done, uint32_t total);

  bool draw_;
  bool shown_ = false;
  int drawnPercent_ = -1;
  uint32_t readoutTotal_ = 0;
  uint32_t macroTotal_ = 0;
  uint32_t macroSent_ = 0;
  bool clockSet_ = false;
};

}  // namespace ferli::cli
