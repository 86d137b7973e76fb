// SPDX-License-Identifier: GPL-3.0-or-later
// PC texts of the register core are Windows-1252 bytes; the console and the
// desktop speak UTF-8. The conversion happens here, at the edge.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferli {

std::string Windows1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 form become "?".
std::string Utf8ToWindows1252(std::string_view text);

// The code point that starts at text[at], and at moved behind it; nothing
// (at moved by one byte) where the bytes there are no UTF-8: a stray or
// missing continuation byte, an overlong form, a surrogate, or a value
// beyond U+10FFFF.
std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& at);
bool IsValidUtf8(std::string_view text);

// The Windows-1252 byte of a code point; nothing when it has none.
std::optional<char> Windows1252Of(char32_t c);

}  // namespace ferli
