// SPDX-License-Identifier: GPL-3.0-or-later
// The register's side of the serial line as a byte machine: it answers the
// handshake, streams its memory, types a macro on its own keys with an echo
// of every byte and takes the clock setting. No I/O here: the caller reads
// the line, hands each byte to Receive and writes what comes back, and pulls
// a readout piece by piece so that it can pace the bytes at a baud rate.
//
// The fault options make it a register that misbehaves on purpose, so that
// the PC side can be tried against every failure the protocol knows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ferli {

struct LineRegisterFaults {
  bool noAnswer = false;                  // "#" gets no answer at all
  std::optional<uint8_t> answer;          // "#" gets this byte instead of the handshake answer
  std::optional<std::size_t> flipOffset;  // this data byte of a readout goes out inverted
  std::optional<std::size_t> stopAfter;   // a readout stops after this many bytes
  unsigned badEcho = 0;                   // the first macro byte is echoed wrongly this often
  // This macro byte (0 = the first, as they arrive) is played, but its echo
  // comes back damaged: the PC sends it again and it is played twice.
  std::optional<std::size_t> damagedEchoAt;
};

struct LineEvent {
  enum class Kind : uint8_t {
    HandshakeAnswered,  // value: the byte answered
    HandshakeNotAnswered,
    ReadoutSent,     // value: bytes in the stream
    ReadoutStopped,  // value: bytes sent before falling silent
    ReadoutAcknowledged,
    ReadoutNotAcknowledged,  // value: the byte that came instead, 256 when none came
    KeysPlayed,              // "$" arrived; value: keys played on the register
    ClockSet,                // value: the register's clock, seconds since 1970
    TransferAbandoned,       // the caller ended a transfer that went silent
  };
  Kind kind;
  uint32_t value = 0;
};

class LineRegister {
 public:
  // Plays one key on the register as a macro key.
  using KeyPlayer = std::function<void(uint8_t)>;

  enum class Phase : uint8_t {
    Idle,         // waiting for "#"
    Refused,      // "#" was not accepted: only "#" is answered (the same way)
    Connected,    // handshake done: "(", ")" or the first macro byte
    Streaming,    // the readout is being pulled
    AwaitingAck,  // the whole readout is out; the next byte may acknowledge it
    Silent,       // a readout that stopped short: nothing is answered
    Typing,       // keystroke transfer: every byte echoed until "$"
    AfterMacro,   // "$" echoed; the clock setting may follow
    Clock,        // ")" echoed; clock bytes arrive
  };

  // Without a player, keys are fed to the register core as the macro player
  // feeds them (PlayRegisterKey).
  explicit LineRegister(LineRegisterFaults faults = {}, KeyPlayer player = {});

  // Takes one byte from the line; returns the bytes to send back.
  std::vector<uint8_t> Receive(uint8_t byte);

  // While a readout streams: up to max of its next bytes (empty once it is
  // out). The readout is a copy of the memory taken when "(" arrived.
  std::span<const uint8_t> NextReadoutChunk(std::size_t max);
  bool ReadoutPending() const { return phase_ == Phase::Streaming; }

  // Ends a transfer that went silent (or whose line closed) and returns to
  // Idle, as a register's own timeout would.
  void EndTransfer();

  Phase CurrentPhase() const { return phase_; }
  bool InTransfer() const { return phase_ != Phase::Idle; }
  // Transfers that have come to an end, successful or not.
  unsigned TransfersEnded() const { return transfersEnded_; }
  // True once the last readout has been acknowledged by the PC.
  bool ReadoutAcknowledged() const { return acknowledged_; }
  uint8_t CheckByte() const { return checkByte_; }

  // Events since the last call, in order.
  std::vector<LineEvent> TakeEvents();

 private:
  std::vector<uint8_t> Handshake();
  void StartReadout();
  std::vector<uint8_t> Type(uint8_t byte);
  std::vector<uint8_t> TakeClockByte(uint8_t byte);
  void SetClock();
  void Finish();
  void Note(LineEvent::Kind kind, uint32_t value = 0) { events_.push_back({kind, value}); }

  LineRegisterFaults faults_;
  KeyPlayer player_;
  Phase phase_ = Phase::Idle;
  std::vector<uint8_t> stream_;
  std::size_t streamSent_ = 0;
  std::size_t streamEnd_ = 0;  // where the stream stops (stopAfter)
  uint8_t checkByte_ = 0;
  bool acknowledged_ = false;
  unsigned badEchoesLeft_ = 0;
  bool commentMode_ = false;
  uint32_t keysPlayed_ = 0;
  std::size_t macroBytesTaken_ = 0;
  std::size_t clockCount_ = 0;
  std::array<uint8_t, 6> clockBytes_{};  // second, minute, hour, day, month, year - 1970
  unsigned transfersEnded_ = 0;
  std::vector<LineEvent> events_;
};

// Plays one macro key on the register core: fed as a key code (with macro
// hold for every key but the operator codes), handled, then one cycle.
void PlayRegisterKey(uint8_t code);

}  // namespace ferli
