// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_text.h"

#include <cstring>

namespace ferli {

uint8_t DeviceToPcChar(uint8_t c) {
  switch (c) {
    case kDeviceAUmlaut: return kPcAUmlaut;
    case kDeviceSharpS: return kPcSharpS;
    case kDeviceOUmlaut: return kPcOUmlaut;
    case kDeviceUUmlaut: return kPcUUmlaut;
    default: return c;
  }
}

std::size_t ToPcText(uint8_t* target, const uint8_t* source, std::size_t count, bool doublePercent) {
  std::size_t out = 0;
  // The bound includes index count, so a line's terminator is carried over too: count 20 reads 21
  // bytes.
  for (std::size_t i = 0; i <= count; ++i) {
    const uint8_t c = DeviceToPcChar(source[i]);
    target[out++] = c;
    if (doublePercent && c == '%') target[out++] = c;
  }
  return out;
}

bool ContainsText(const uint8_t* field, const char* word, std::size_t length) {
  const std::size_t wordLength = std::strlen(word);
  const std::size_t textLength = DeviceTextLength(field, length);
  // An empty word counts as found, even in an empty field.
  if (wordLength == 0 || wordLength > textLength) return wordLength == 0;
  for (std::size_t start = 0; start + wordLength <= textLength; ++start) {
    if (std::memcmp(field + start, word, wordLength) == 0) return true;
  }
  return false;
}

void SetDeviceText(uint8_t* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  const std::size_t length = std::strlen(text);
  std::memcpy(field, text, length < size ? length : size - 1);
}

std::size_t DeviceTextLength(const uint8_t* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  return length;
}

}  // namespace ferli
