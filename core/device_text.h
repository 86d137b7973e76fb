// SPDX-License-Identifier: GPL-3.0-or-later
// The register's single-byte character set and its conversion for the PC.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

// DeviceCharset: printable ASCII plus these four bytes.
inline constexpr uint8_t kDeviceAUmlaut = 0xE1;  // Ä
inline constexpr uint8_t kDeviceSharpS = 0xE2;   // ß
inline constexpr uint8_t kDeviceOUmlaut = 0xEF;  // Ö
inline constexpr uint8_t kDeviceUUmlaut = 0xF5;  // Ü

// The same letters in the PC character set (Windows-1252).
inline constexpr uint8_t kPcAUmlaut = 0xC4;
inline constexpr uint8_t kPcSharpS = 0xDF;
inline constexpr uint8_t kPcOUmlaut = 0xD6;
inline constexpr uint8_t kPcUUmlaut = 0xDC;

// One register character as the PC shows it.
uint8_t DeviceToPcChar(uint8_t c);

// Copies count + 1 bytes of a register text into target, converting the four
// umlaut bytes; with doublePercent every "%" is written twice. Returns the
// number of bytes written. The target must hold 2 * (count + 1) bytes when
// percent doubling is on, count + 1 otherwise.
std::size_t ToPcText(uint8_t* target, const uint8_t* source, std::size_t count, bool doublePercent);

// True when word occurs in the first length bytes of field, before its NUL.
bool ContainsText(const uint8_t* field, const char* word, std::size_t length);

// Copies a C string in the register's spelling into a fixed text field of
// size bytes (at most size - 1 characters, NUL-terminated).
void SetDeviceText(uint8_t* field, std::size_t size, const char* text);

// Length of a register text up to its NUL, at most size.
std::size_t DeviceTextLength(const uint8_t* field, std::size_t size);

}  // namespace ferli
