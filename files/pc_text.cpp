// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc_text.h"

#include <cstdint>

#include "windows1252.h"

namespace ferli {

namespace {

// Converts text between Windows-1252 and UTF-8 by way of code points. One direction turns each
// byte into a code point and encodes it here; the other decodes one code point at a time and looks
// up its byte. Three bytes are the longest form written, which is enough because the characters of
// Windows-1252 all lie below U+10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(out, texts::CodePointOfWindows1252(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // at moves on even where the bytes are no UTF-8, so the loop ends, and a malformed byte gives
    // one "?" just like a character without a Windows-1252 form.
    const std::optional<char32_t> c = NextUtf8CodePoint(text, at);
    const std::optional<char> byte = c ? Windows1252Of(*c) : std::nullopt;
    out += byte.value_or('?');
  }
  return out;
}

std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& at) {
  const int32_t c = texts::NextUtf8(text, at);
  if (c < 0) return std::nullopt;
  return static_cast<char32_t>(c);
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!NextUtf8CodePoint(text, at)) return false;
  }
  return true;
}

std::optional<char> Windows1252Of(char32_t c) {
  const int byte = texts::Windows1252ByteOf(c);
  if (byte < 0) return std::nullopt;
  return static_cast<char>(byte);
}

}  // namespace ferli
