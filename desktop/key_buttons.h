// SPDX-License-Identifier: GPL-3.0-or-later
// The 50 keys of the front panel: control id, the PC key code a click
// feeds, and what the key's face shows. Texts are UTF-8.
#pragma once

#include <array>
#include <string_view>

namespace ferli {

enum class KeyFaceKind {
  Article,   // light red, dark letters
  Function,  // Reset, Info, Frei, Storno, Enter: dark teal
  Price,     // Preis 1..4: red
  Number,    // digits and decimal point: light blue
};

struct KeyButton {
  int id;
  int code;  // 256 * scan code + character, as the key path takes it
  KeyFaceKind kind;
  std::string_view face;    // the big text of the face
  std::string_view symbol;  // the small character in the corner, or empty
  std::string_view pcKey;   // the PC key that does the same
};

inline constexpr std::size_t kKeyButtonCount = 50;
extern const std::array<KeyButton, kKeyButtonCount> kKeyButtons;

// The entry of a control id, or nullptr.
const KeyButton* FindKeyButton(int id);

// "Face (PC-Taste: ...)", the tooltip of a key.
std::string KeyToolTip(const KeyButton& key);

}  // namespace ferli
