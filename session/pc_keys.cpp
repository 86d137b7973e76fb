// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc_keys.h"

#include <cstdint>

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

}  // namespace

std::optional<int> PcKeyCodeOf(const PcKeyPress& press) {
  if (press.commandModifier) return std::nullopt;
  if (const auto code = NamedKeyCode(press.key)) return code;
  if (press.key == NamedKey::Other) return std::nullopt;
  if (press.character == 0) return std::nullopt;
  const std::optional<char> byte = Windows1252Of(press.character);
  if (!byte) return std::nullopt;
  return static_cast<int>(static_cast<int8_t>(*byte));
}

int KeyTableCodeOf(int code) {
  if (code < 0 && code >= -128) code &= 0xFF;  // a character sent as a signed byte
  switch (code) {
    case 0xC4:
    case 0xE4: return 0x2884;
    case 0xD6:
    case 0xF6: return 0x2794;
    case 0xDC:
    case 0xFC: return 0x1A81;
    case 0xDF: return 0x0C00;
    default: return code;
  }
}

}  // namespace ferli
