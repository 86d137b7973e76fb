// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252, the character set of the PC texts, and the conversion of the
// program's UTF-8 texts into it while the program is compiled: the message
// list, the panel and the boxes of the link speak Windows-1252.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ferli::texts {

// Code points of Windows-1252 bytes 0x80..0x9F; 0 marks the five unused ones.
inline constexpr std::array<char32_t, 32> kWindows1252HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point of a Windows-1252 byte; the five unused bytes stand for
// themselves.
constexpr char32_t CodePointOfWindows1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    const char32_t mapped = kWindows1252HighControls[byte - 0x80u];
    return mapped != 0 ? mapped : byte;
  }
  return byte;
}

// The Windows-1252 byte of a code point, or -1 when it has none.
constexpr int Windows1252ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kWindows1252HighControls.size(); ++i) {
    if (kWindows1252HighControls[i] == c) return static_cast<int>(0x80 + i);
  }
  if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return static_cast<int>(c);
  return -1;
}

// The code point that starts at text[at], and at moved behind it; -1 (at
// moved by one byte) where the bytes there are no UTF-8: a stray or missing
// continuation byte, an overlong form, a surrogate, or a value beyond
// U+10FFFF.
constexpr int32_t NextUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  ++at;
  if (lead < 0x80) return lead;
  std::size_t continuation = 0;
  uint32_t c = 0;
  uint32_t smallest = 0;  // below it the form is overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
    c = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    c = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    c = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return -1;  // a continuation byte, or a lead byte no UTF-8 uses
  }
  if (text.size() - at < continuation) return -1;
  for (std::size_t k = 0; k < continuation; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return -1;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  at += continuation;
  return static_cast<int32_t>(c);
}

// A text converted to Windows-1252, held in the program's read-only data.
template <std::size_t N>
struct Windows1252Bytes {
  std::array<char, N + 1> bytes{};  // NUL-terminated
  std::size_t size = 0;
  bool complete = true;  // false: a character has no Windows-1252 form
};

template <std::size_t N>
constexpr Windows1252Bytes<N> ToWindows1252Bytes(std::string_view utf8) {
  Windows1252Bytes<N> out;
  for (std::size_t at = 0; at < utf8.size() && out.size < N;) {
    const int32_t c = NextUtf8(utf8, at);
    const int byte = c < 0 ? -1 : Windows1252ByteOf(static_cast<char32_t>(c));
    if (byte < 0) out.complete = false;
    out.bytes[out.size++] = static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

namespace detail {

// Not constexpr on purpose: calling it while compiling stops the build.
inline void TextHasNoWindows1252Form() {}

template <std::size_t N>
consteval Windows1252Bytes<N> Checked(Windows1252Bytes<N> converted) {
  if (!converted.complete) TextHasNoWindows1252Form();
  return converted;
}

template <const std::string_view& Utf8>
inline constexpr Windows1252Bytes<Utf8.size()> kBytes = Checked(ToWindows1252Bytes<Utf8.size()>(Utf8));

template <const auto& Lines>
consteval std::size_t LongestLine() {
  std::size_t longest = 0;
  for (const std::string_view line : Lines) longest = line.size() > longest ? line.size() : longest;
  return longest;
}

template <const auto& Lines>
consteval auto ConvertedLines() {
  std::array<Windows1252Bytes<LongestLine<Lines>()>, Lines.size()> lines{};
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    lines[i] = ToWindows1252Bytes<LongestLine<Lines>()>(Lines[i]);
    if (!lines[i].complete) TextHasNoWindows1252Form();
  }
  return lines;
}

template <const auto& Lines>
inline constexpr auto kLineBytes = ConvertedLines<Lines>();

}  // namespace detail

// Pc<kText>: the catalogue text kText in Windows-1252, converted while
// compiling; a character without a Windows-1252 form does not compile.
template <const std::string_view& Utf8>
inline constexpr std::string_view Pc{detail::kBytes<Utf8>.bytes.data(), detail::kBytes<Utf8>.size};

// PcLines<kLines>: every line of a multi-line catalogue text in Windows-1252.
template <const auto& Lines>
inline constexpr auto PcLines = [] {
  std::array<std::string_view, Lines.size()> lines{};
  for (std::size_t i = 0; i < Lines.size(); ++i)
    lines[i] = std::string_view(detail::kLineBytes<Lines>[i].bytes.data(), detail::kLineBytes<Lines>[i].size);
  return lines;
}();

}  // namespace ferli::texts
