// SPDX-License-Identifier: GPL-3.0-or-later
// Which PC key code a key typed on the PC keyboard feeds into the register.
// The window system's key event is first described by a PcKeyPress; the
// codes are those the key path takes (256 * scan code + character).
#pragma once

#include <optional>

namespace ferli {

enum class NamedKey {
  None,  // a key that only types a character (or nothing)
  Return,
  Enter,  // the keypad's Enter
  Escape,
  Backspace,
  Delete,
  Space,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  Other,  // a key of its own that the register does not know (F8, arrows, ...)
};

struct PcKeyPress {
  NamedKey key = NamedKey::None;
  char32_t character = 0;        // the character the key types, 0 for none
  bool commandModifier = false;  // Ctrl, Alt or Meta held: a shortcut, no register key
};

// The code to feed, or nothing when the key is not one for the register.
// Characters go as their Windows-1252 byte, sign-extended as a signed byte;
// one outside Windows-1252 feeds nothing.
std::optional<int> PcKeyCodeOf(const PcKeyPress& press);

}  // namespace ferli
