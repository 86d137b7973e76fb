// SPDX-License-Identifier: GPL-3.0-or-later
// How far a transfer with a real register has come: the bytes of a readout
// as they arrive and the bytes of a macro as the register echoes them, out
// of the total the transfer will take, and an estimate of the time left.
// The console's progress bar and the window's progress both count here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link_controller.h"

namespace ferli {

enum class TransferKind : uint8_t { kNone, kReadout, kMacro };

class TransferMeter {
 public:
  using Before = LinkPosition;
  static Before Look(const RegisterLink& link) { return link.Position(); }

  // A new transfer: nothing counted yet.
  void Restart() { *this = TransferMeter{}; }
  // The macro that is sent: its bytes that go on the line are the total.
  void ExpectMacro(const std::string& path);
  // After a byte from the line was handled; answered: a byte went back.
  // True when the count went on.
  bool Received(const Before& before, uint8_t byte, bool answered);
  // After a tick; answered: it sent a byte. True when the count went on.
  bool Ticked(const Before& before, bool answered);

  TransferKind Kind() const { return kind_; }
  uint32_t Done() const;
  uint32_t Total() const;
  uint32_t MacroBytesSent() const { return macroSent_; }
  bool ClockSet() const { return clockSet_; }

 private:
  TransferKind kind_ = TransferKind::kNone;
  uint32_t readoutDone_ = 0;
  uint32_t readoutTotal_ = 0;
  uint32_t macroTotal_ = 0;
  uint32_t macroSent_ = 0;
  bool clockSet_ = false;
};

// Bytes a second on a line at 9600 baud with 10 bits a byte: a readout
// streams at this rate; a macro byte waits for its echo, so half of it.
inline constexpr double kLineBytesPerSecond = 960.0;

// Seconds left for the bytes still to come: at the rate seen so far once a
// second's worth of it is known, at the line's own rate before that.
// elapsedSeconds counts from the first byte.
double SecondsLeft(TransferKind kind, uint32_t done, uint32_t total, double elapsedSeconds);

// "12288 von 65536 Bytes, noch 55 s" (PC characters).
std::string ProgressText(uint32_t done, uint32_t total, double secondsLeft);

}  // namespace ferli
