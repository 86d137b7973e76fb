// SPDX-License-Identifier: GPL-3.0-or-later
// Explicit little-endian access to the register's byte memories, and the
// writers of values that the register keeps three times in a row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

inline uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t LoadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

inline int16_t LoadI16(const uint8_t* at) { return static_cast<int16_t>(LoadU16(at)); }

inline void StoreU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

// A TripleValue is value, first copy, second copy of the same width. Every
// writer sets all three; readers use the first.
inline void WriteTripleU8(uint8_t* at, uint8_t value) {
  at[0] = value;
  at[1] = value;
  at[2] = value;
}

inline void WriteTripleU16(uint8_t* at, uint16_t value) {
  StoreU16(at, value);
  StoreU16(at + 2, value);
  StoreU16(at + 4, value);
}

inline void WriteTripleU32(uint8_t* at, uint32_t value) {
  StoreU32(at, value);
  StoreU32(at + 4, value);
  StoreU32(at + 8, value);
}

}  // namespace ferli
