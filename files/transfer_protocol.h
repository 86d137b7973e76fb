// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a PC and a register exchange on the serial line (9600 baud, 8N1),
// strictly in turn except while the register streams a readout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

inline constexpr uint8_t kHandshakeRequest = '#';  // PC: open a transfer
// The one byte by which a register of the kind served accepts a transfer;
// any other answer to "#" refuses it.
inline constexpr uint8_t kHandshakeAnswer = 0x06;
inline constexpr uint8_t kReadoutRequest = '(';  // PC: send your memory
inline constexpr uint8_t kMacroEnd = '$';        // last byte of a keystroke transfer
inline constexpr uint8_t kClockFollows = ')';    // PC: six clock bytes follow

// A readout stream: full form 65535 data bytes (DeviceMemory and all of
// DataSetStore but its last byte) and a check byte; short form (first byte
// 1, a register keeping big-endian numbers) 32767 data bytes and a check byte.
inline constexpr std::size_t kFullReadoutBytes = 65536;
inline constexpr std::size_t kShortReadoutBytes = 32768;
inline constexpr uint8_t kShortFormMarker = 1;
// The length of the stream whose first byte is firstByte.
inline constexpr std::size_t ReadoutStreamBytes(uint8_t firstByte) {
  return firstByte == kShortFormMarker ? kShortReadoutBytes : kFullReadoutBytes;
}

// Limits of the link controller, in ticks of 50 ms.
inline constexpr unsigned kTickMilliseconds = 50;
inline constexpr uint8_t kHandshakeTicks = 20;
inline constexpr uint8_t kByteSilenceTicks = 80;

}  // namespace ferli
