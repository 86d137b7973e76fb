// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_buttons.h"
#include "fill.h"
#include "program_texts.h"

#include <string>

namespace ferli {

namespace {

using K = KeyFaceKind;

}  // namespace

// The ids run from 1000 to 1029 for the article keys and from 1060 to 1079 for the others, 30 + 20
// = 50 entries. With an entry too few the array would still compile and end in a key with id 0 and
// empty texts. A code holds the scan code in its high byte: 0x1E41 is 256 * 30 + 65 = 7745. Storno
// (0x5300) and the decimal point (0x532C) share the scan code 0x53, so only the whole code tells
// them apart.
const std::array<KeyButton, kKeyButtonCount> kKeyButtons = {{
    {1000, 0x1E41, K::Article, "A", "?", "A"},
    {1001, 0x3042, K::Article, "B", "!", "B"},
    {1002, 0x2E43, K::Article, "C", ":", "C"},
    {1003, 0x2044, K::Article, "D", "=", "D"},
    {1004, 0x1245, K::Article, "E", "<", "E"},
    {1005, 0x2146, K::Article, "F", ">", "F"},
    {1006, 0x2247, K::Article, "G", "(", "G"},
    {1007, 0x2348, K::Article, "H", ")", "H"},
    {1008, 0x1749, K::Article, "I", "&", "I"},
    {1009, 0x244A, K::Article, "J", "%", "J"},
    {1010, 0x254B, K::Article, "K", "#", "K"},
    {1011, 0x264C, K::Article, "L", "+", "L"},
    {1012, 0x324D, K::Article, "M", "−", "M"},
    {1013, 0x314E, K::Article, "N", "*", "N"},
    {1014, 0x2C59, K::Article, "⇧", "", "Y"},
    {1015, 0x184F, K::Article, "O", "/", "O"},
    {1016, 0x1950, K::Article, "P", "@", "P"},
    {1017, 0x1051, K::Article, "Q", "", "Q"},
    {1018, 0x1352, K::Article, "R", "", "R"},
    {1019, 0x1F53, K::Article, "S", "", "S"},
    {1020, 0x1454, K::Article, "T", "", "T"},
    {1021, 0x1655, K::Article, "U", "", "U"},
    {1022, 0x2F56, K::Article, "V", "", "V"},
    {1023, 0x1157, K::Article, "W", "", "W"},
    {1024, 0x2D58, K::Article, "X", "y", "X"},
    {1025, 0x155A, K::Article, "Z", "", "Z"},
    {1026, 0x288E, K::Article, "Ä", "", "Ä"},
    {1027, 0x2799, K::Article, "Ö", "", "Ö"},
    {1028, 0x1A9A, K::Article, "Ü", "", "Ü"},
    {1029, 0x3920, K::Article, "—", "", "Leertaste"},
    {1060, 0x3B00, K::Function, "Reset", "", "F1 oder Esc"},
    {1061, 0x3C00, K::Function, "Info", "", "F2"},
    {1062, 0x3D00, K::Function, "Frei", "", "F3"},
    {1063, 0x5300, K::Function, "Storno", "", "Entf oder Rücktaste"},
    {1064, 0x3E00, K::Price, "Preis 1", "", "F4"},
    {1065, 0x3F00, K::Price, "Preis 2", "", "F5"},
    {1066, 0x4000, K::Price, "Preis 3", "", "F6"},
    {1067, 0x4100, K::Price, "Preis 4", "", "F7"},
    {1068, 0x4737, K::Number, "7", "", "7"},
    {1069, 0x4B34, K::Number, "4", "", "4"},
    {1070, 0x4F31, K::Number, "1", "", "1"},
    {1071, 0x5230, K::Number, "0", "", "0"},
    {1072, 0x4838, K::Number, "8", "", "8"},
    {1073, 0x4C35, K::Number, "5", "", "5"},
    {1074, 0x5032, K::Number, "2", "", "2"},
    {1075, 0x532C, K::Number, ".", "", "Komma oder Punkt"},
    {1076, 0x4939, K::Number, "9", "", "9"},
    {1077, 0x4D36, K::Number, "6", "", "6"},
    {1078, 0x5133, K::Number, "3", "", "3"},
    {1079, 0x1C0D, K::Function, "Enter", "", "Eingabe"},
}};

// Compares ids one by one, because the gap between 1029 and 1060 rules out using id - 1000 as an
// index. The pointer leads into the constant table, so it stays valid and the caller must not free
// it.
const KeyButton* FindKeyButton(int id) {
  for (const KeyButton& key : kKeyButtons) {
    if (key.id == id) return &key;
  }
  // Reached for an id in the gap, such as 1040, as well as for one outside the range, so callers
  // must check for nullptr.
  return nullptr;
}

// Key 1000 gives "A ?" and then the hint with "A" as its PC key; key 1017 has no symbol and gives
// just "Q" before the hint. No blank is added ahead of the hint here, so any gap has to come from
// kKeyTip itself.
std::string KeyToolTip(const KeyButton& key) {
  std::string text(key.face);
  if (!key.symbol.empty()) text.append(" ").append(key.symbol);
  text.append(texts::Fill(texts::panel::kKeyTip, {{"key", key.pcKey}}));
  return text;
}

}  // namespace ferli
