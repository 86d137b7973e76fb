// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_meter.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "register_image.h"
#include "text_format.h"
#include "transfer_engine.h"
#include "transfer_protocol.h"

namespace ferli {

namespace {

// The bytes of a macro file that go on the line: a carriage return and the
// byte after it (the line end) stay off it, and "$" is the last.
uint32_t MacroBytesOnTheLine(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return 0;
  uint32_t count = 0;
  for (int c = std::getc(file.get()); c != EOF; c = std::getc(file.get())) {
    if (c == '\r') {
      std::getc(file.get());
      continue;
    }
    ++count;
    if (c == kMacroEnd) break;
  }
  return count;
}

}  // namespace

void TransferMeter::ExpectMacro(const std::string& path) {
  *this = TransferMeter{};
  kind_ = TransferKind::kMacro;
  macroTotal_ = MacroBytesOnTheLine(path);
}

bool TransferMeter::Received(const Before& before, uint8_t byte, bool answered) {
  if (before.phase == kPhaseReceiving) {
    // The stream's first byte tells its length, as the engine reads it.
    if (before.count == 0) {
      kind_ = TransferKind::kReadout;
      readoutTotal_ = static_cast<uint32_t>(ReadoutStreamBytes(byte));
    }
    if (before.count >= readoutTotal_) return false;
    readoutDone_ = before.count + 1;
    return true;
  }
  if (before.phase == kPhaseClock && TransferPhase() == kPhaseIdle) {
    clockSet_ = true;
  } else if (before.linkState == link_state::kSendingMacro && answered && byte == before.lastSent) {
    // A right echo brings the next byte; a wrong one the same byte again.
    ++macroSent_;
    return true;
  }
  return false;
}

bool TransferMeter::Ticked(const Before& before, bool answered) {
  if (before.linkState != link_state::kFirstMacroByte || !answered) return false;
  ++macroSent_;
  return true;
}

uint32_t TransferMeter::Done() const {
  switch (kind_) {
    case TransferKind::kReadout: return readoutDone_;
    case TransferKind::kMacro: return macroSent_ < macroTotal_ ? macroSent_ : macroTotal_;
    case TransferKind::kNone: break;
  }
  return 0;
}

uint32_t TransferMeter::Total() const {
  switch (kind_) {
    case TransferKind::kReadout: return readoutTotal_;
    case TransferKind::kMacro: return macroTotal_;
    case TransferKind::kNone: break;
  }
  return 0;
}

double SecondsLeft(TransferKind kind, uint32_t done, uint32_t total, double elapsedSeconds) {
  if (done >= total) return 0.0;
  const double lineRate = kind == TransferKind::kMacro ? kLineBytesPerSecond / 2 : kLineBytesPerSecond;
  const double rate = elapsedSeconds >= 1.0 && done > 0 ? done / elapsedSeconds : lineRate;
  return (total - done) / rate;
}

std::string ProgressText(uint32_t done, uint32_t total, double secondsLeft) {
  const auto seconds = static_cast<unsigned long>(std::ceil(secondsLeft > 0 ? secondsLeft : 0));
  return FormatText("%u von %u Bytes, noch %lu s", static_cast<unsigned>(done), static_cast<unsigned>(total), seconds);
}

}  // namespace ferli
