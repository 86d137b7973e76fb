#include "pc_keys.h"

#include <cstdint>
#include <string>

#include "pc_text.h"

namespace ferli {

namespace {

// The codes of the keys that the register handles by their key, not by
// their character: Return, Escape, Backspace and Space as their character
// codes, Delete as "Storno" (its scan code), F1..F7 as their scan codes.
std::optional<int> NamedKeyCode(NamedKey key) {
  switch (key) {
    case NamedKey::Return:
    case NamedKey::Enter: return 0x0D;
    case NamedKey::Escape: return 0x1B;
    case NamedKey::Backspace: return 0x08;
    case NamedKey::Delete: return 0x5300;
    case NamedKey::Space: return 0x20;
    case NamedKey::F1: return 0x3B00;
    case NamedKey::F2: return 0x3C00;
    case NamedKey::F3: return 0x3D00;
    case NamedKey::F4: return 0x3E00;
    case NamedKey::F5: return 0x3F00;
    case NamedKey::F6: return 0x4000;
    case NamedKey::F7: return 0x4100;
    case NamedKey::None:
    case NamedKey::Other: break;
  }
  return std::nullopt;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The Windows-1252 byte of a character, or nothing.
std::optional<uint8_t> Windows1252Of(char32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  if (c == '?') return static_cast<uint8_t>('?');
  const std::string pc = Utf8ToWindows1252(Utf8Of(c));
  if (pc.size() != 1 || pc[0] == '?') return std::nullopt;
  return static_cast<uint8_t>(pc[0]);
}

}  // namespace

std::optional<int> PcKeyCodeOf(const PcKeyPress& press) {
  if (press.commandModifier) return std::nullopt;
  if (const auto code = NamedKeyCode(press.key)) return code;
  if (press.key == NamedKey::Other) return std::nullopt;
  const auto byte = Windows1252Of(press.character);
  if (!byte) return std::nullopt;
  return static_cast<int>(static_cast<int8_t>(*byte));
}

}  // namespace ferli
