// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_register.h"

#include <algorithm>
#include <utility>

#include "macro_file.h"
#include "register_image.h"
#include "transfer_protocol.h"

namespace ferli {

namespace {

// Acts as the register's end of the line: phase_ decides what a byte handed to Receive means, and
// the returned bytes are the reply. A readout is pulled through NextReadoutChunk instead, which
// moves on to AwaitingAck once everything is out. A macro is echoed byte by byte up to its end
// byte, after which clock bytes may follow. Finish leads back to Idle and counts the transfer.
// Memory and clock live in the global gImage, not in the object.
constexpr std::size_t kFullDataBytes = kFullReadoutBytes - 1;
constexpr std::size_t kShortDataBytes = kShortReadoutBytes - 1;

}  // namespace

void PlayRegisterKey(uint8_t code) {
  const bool operatorCode = code >= key::kFirstOperatorCode && code <= key::kLastOperatorCode;
  FeedKeyCode(code);
  if (!operatorCode) gImage.run.macroHold = 1;
  KeyHandler();
  RegisterCycle();
}

// An empty player is replaced here, so Type can call player_ without a check.
LineRegister::LineRegister(LineRegisterFaults faults, KeyPlayer player)
    : faults_(faults), player_(player ? std::move(player) : KeyPlayer(&PlayRegisterKey)) {}

std::vector<uint8_t> LineRegister::Receive(uint8_t byte) {
  switch (phase_) {
    case Phase::Idle:
    case Phase::Refused:
      if (byte == kHandshakeRequest) return Handshake();
      return {};
    case Phase::Connected:
      if (byte == kReadoutRequest) {
        StartReadout();
        return {};
      }
      if (byte == kClockFollows) {
        phase_ = Phase::Clock;
        clockCount_ = 0;
        return {byte};
      }
      // Anything else is the first byte of a macro, "#" of a comment included.
      phase_ = Phase::Typing;
      // Reset before Type sees the byte, because this first byte already counts as part of the
      // macro.
      commentMode_ = false;
      keysPlayed_ = 0;
      macroBytesTaken_ = 0;
      badEchoesLeft_ = faults_.badEcho;
      return Type(byte);
    case Phase::Streaming:
    case Phase::Silent: return {};
    case Phase::AwaitingAck:
      if (byte == checkByte_) {
        acknowledged_ = true;
        // The register's data is safe on the PC: a register that keeps its
        // journal deletes its single records now.
        EmptyJournal();
        Note(LineEvent::Kind::ReadoutAcknowledged);
        Finish();
        return {};
      }
      Note(LineEvent::Kind::ReadoutNotAcknowledged, byte);
      // Finish sets phase_ to Idle, so the call below goes one level deep: a handshake request is
      // answered, any other byte is dropped.
      Finish();
      return Receive(byte);  // it may open the next transfer
    case Phase::Typing: return Type(byte);
    case Phase::AfterMacro:
      if (byte == kClockFollows) {
        phase_ = Phase::Clock;
        clockCount_ = 0;
        return {byte};
      }
      if (byte == kHandshakeRequest) {
        Finish();
        return Handshake();
      }
      return {};
    case Phase::Clock: return TakeClockByte(byte);
  }
  return {};
}

std::vector<uint8_t> LineRegister::Handshake() {
  if (faults_.noAnswer) {
    phase_ = Phase::Refused;
    Note(LineEvent::Kind::HandshakeNotAnswered);
    return {};
  }
  const uint8_t answer = faults_.answer.value_or(kHandshakeAnswer);
  // A fault byte equal to the normal answer still connects; a different one refuses.
  phase_ = answer == kHandshakeAnswer ? Phase::Connected : Phase::Refused;
  Note(LineEvent::Kind::HandshakeAnswered, answer);
  return {answer};
}

void LineRegister::StartReadout() {
  const bool shortForm = gImage.deviceMemory[0] == kShortFormMarker;
  const std::size_t dataBytes = shortForm ? kShortDataBytes : kFullDataBytes;
  stream_.resize(dataBytes + 1);
  // Data beyond the end of the device memory is taken from the start of the data set store.
  const std::size_t fromMemory = std::min(dataBytes, mem::kDeviceMemorySize);
  std::copy_n(gImage.deviceMemory.begin(), fromMemory, stream_.begin());
  std::copy_n(gImage.dataSetStore.begin(), dataBytes - fromMemory,
              stream_.begin() + static_cast<std::ptrdiff_t>(fromMemory));
  unsigned sum = 0;
  for (std::size_t i = 0; i < dataBytes; ++i) sum += stream_[i];
  // Keeps the low eight bits of the sum: data adding up to 1000 gives 232.
  checkByte_ = static_cast<uint8_t>(sum);
  stream_[dataBytes] = checkByte_;
  // The check byte stays that of the true data, as after a fault on the line.
  if (faults_.flipOffset && *faults_.flipOffset < dataBytes) {
    stream_[*faults_.flipOffset] = static_cast<uint8_t>(~stream_[*faults_.flipOffset]);
  }
  streamSent_ = 0;
  // A stopAfter at or beyond the stream's length changes nothing, and the readout counts as sent
  // whole.
  streamEnd_ = std::min(stream_.size(), faults_.stopAfter.value_or(stream_.size()));
  acknowledged_ = false;
  phase_ = Phase::Streaming;
  // With stopAfter 0 there is nothing to pull, so this empty call notes the stop and enters
  // Silent.
  if (streamEnd_ == 0) NextReadoutChunk(0);
}

// The chunk points into stream_, so the caller must use it before Finish frees the stream. The
// phase changes as the last byte is handed out, not when it has left the line.
std::span<const uint8_t> LineRegister::NextReadoutChunk(std::size_t max) {
  if (phase_ != Phase::Streaming) return {};
  const std::size_t count = std::min(max, streamEnd_ - streamSent_);
  const std::span<const uint8_t> chunk(stream_.data() + streamSent_, count);
  streamSent_ += count;
  if (streamSent_ == streamEnd_) {
    if (streamEnd_ == stream_.size()) {
      Note(LineEvent::Kind::ReadoutSent, static_cast<uint32_t>(streamEnd_));
      phase_ = Phase::AwaitingAck;
    } else {
      Note(LineEvent::Kind::ReadoutStopped, static_cast<uint32_t>(streamEnd_));
      phase_ = Phase::Silent;
    }
  }
  return chunk;
}

std::vector<uint8_t> LineRegister::Type(uint8_t byte) {
  // A wrong echo stands for a byte that the register did not take: it is not
  // played, and the PC sends it again.
  if (badEchoesLeft_ > 0) {
    --badEchoesLeft_;
    return {static_cast<uint8_t>(~byte)};
  }
  // The count rises for each byte that gets here, comments included, but not for those refused by
  // badEcho above.
  const bool damageEcho = faults_.damagedEchoAt == macroBytesTaken_++;
  // Tested before commentMode_, so the end byte also ends a macro inside an open comment.
  if (byte == kMacroEnd) {
    phase_ = Phase::AfterMacro;
    Note(LineEvent::Kind::KeysPlayed, keysPlayed_);
    return {byte};
  }
  // Only what the macro player would play is played, comments skipped.
  const uint8_t key = IsMacroChar(byte);
  if (key == kMacroComment) {
    commentMode_ = !commentMode_;
  } else if (key != 0 && !commentMode_) {
    player_(key);
    ++keysPlayed_;
  }
  if (damageEcho) return {static_cast<uint8_t>(~byte)};
  return {byte};
}

std::vector<uint8_t> LineRegister::TakeClockByte(uint8_t byte) {
  clockBytes_[clockCount_++] = byte;
  // Finish leaves the Clock phase as soon as the count is full, so later bytes are not stored
  // here.
  if (clockCount_ == kBrokenDownTimeSize) {
    SetClock();
    Finish();
  }
  return {byte};
}

void LineRegister::SetClock() {
  // The register clock never goes below its earliest time, as in the cycle.
  const uint32_t seconds = std::max(SecondsFromDate(clockBytes_.data()), uint32_t{sys::kEarliestClock});
  WriteTripleU32(SystemBytes(sys::kClock), seconds);
  // Rebuilt from seconds rather than copied from the line, so the date matches a clock that was
  // raised to the minimum.
  DateFromSeconds(seconds, gImage.run.brokenDownTime.data());
  SaveArea(Area::SystemBlock);
  Note(LineEvent::Kind::ClockSet, seconds);
}

void LineRegister::EndTransfer() {
  // Calling this again after the end neither notes an event nor counts another transfer.
  if (phase_ == Phase::Idle) return;
  if (phase_ == Phase::AwaitingAck) {
    Note(LineEvent::Kind::ReadoutNotAcknowledged, 256);
  } else {
    Note(LineEvent::Kind::TransferAbandoned);
  }
  Finish();
}

void LineRegister::Finish() {
  phase_ = Phase::Idle;
  stream_.clear();
  stream_.shrink_to_fit();
  ++transfersEnded_;
}

std::vector<LineEvent> LineRegister::TakeEvents() {
  std::vector<LineEvent> events;
  events.swap(events_);
  return events;
}

}  // namespace ferli
