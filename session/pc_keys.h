// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard's keys as the register takes them, in one place: the
// window only describes its key event as a PcKeyPress; here it becomes the
// PC key code it feeds (256 * scan code + character), and a fed code the
// form that the register's key table (MapPcKey) reads.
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

// A fed PC key code as the register's key table reads it: a character sent
// as a signed byte is taken as its byte, and an umlaut character (either
// case) or ß as the scan-code form of its key, as the front panel's own keys
// send them. Every other code stays as it is.
int KeyTableCodeOf(int code);

}  // namespace ferli
