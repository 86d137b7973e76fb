// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of PC key codes into register keys, rule by rule in the
// order in which the first matching rule wins; and the PC keyboard's keys
// as the window describes them, up to the register key they press.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "key_input.h"
#include "pc_keys.h"
#include "register_state.h"

namespace ferli {
namespace {

struct PcKeyCase {
  uint16_t code;
  bool textEntry;
  uint8_t key;  // 0: no key
  bool shift;
  const char* what;
};

void PrintTo(const PcKeyCase& c, std::ostream* os) {
  *os << c.what << " (0x" << std::hex << c.code << (c.textEntry ? ", text entry)" : ")");
}

// A row's name: its PC key code, and whether text entry is on.
std::string PcKeyCaseName(const ::testing::TestParamInfo<PcKeyCase>& row) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", unsigned{row.param.code});
  return code + std::string(row.param.textEntry ? "_text_entry" : "");
}

class PcKeys : public ::testing::TestWithParam<PcKeyCase> {};

TEST_P(PcKeys, MapToRegisterKey) {
  const PcKeyCase& c = GetParam();
  bool shift = !c.shift;  // the translation must set it either way
  EXPECT_EQ(PcKeyToKeyCode(c.code, c.textEntry, shift), c.key);
  EXPECT_EQ(shift, c.shift);
}

constexpr bool kText = true;
constexpr bool kIdle = false;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, PcKeys,
    ::testing::Values(
        // letters A..X and Z, either case, plain or with their scan code
        PcKeyCase{0x0041, kIdle, 'A', false, "A"}, PcKeyCase{0x0061, kIdle, 'A', false, "a"},
        PcKeyCase{0x1E61, kIdle, 'A', false, "a with scan code"},
        PcKeyCase{0x2D78, kText, 'X', false, "x with scan code in text entry"},
        PcKeyCase{0x005A, kIdle, 'Z', false, "Z"},
        PcKeyCase{0x157A, kIdle, 'Z', false, "z on the German scan code 0x15"},
        // Y: the shift arrow's key; in text entry a shifted X, which types Y
        PcKeyCase{0x0059, kIdle, 'Y', false, "Y"}, PcKeyCase{0x0079, kIdle, 'Y', false, "y"},
        PcKeyCase{0x2C79, kIdle, 'Y', false, "y on scan 0x2C"},
        PcKeyCase{0x0059, kText, 'X', true, "Y in text entry"},
        PcKeyCase{0x2C59, kText, 'X', true, "Y on scan 0x2C in text entry"},
        PcKeyCase{0x1559, kIdle, 0, false, "Y on another scan code"},
        // digits: plain, top row, keypad
        PcKeyCase{0x0030, kIdle, '0', false, "0"}, PcKeyCase{0x0231, kIdle, '1', false, "top row 1"},
        PcKeyCase{0x0B30, kIdle, '0', false, "top row 0"}, PcKeyCase{0x4737, kIdle, '7', false, "keypad 7"},
        PcKeyCase{0x5230, kIdle, '0', false, "keypad 0"},
        PcKeyCase{0x1E35, kIdle, 0, false, "digit on a foreign scan code"},
        // comma and point
        PcKeyCase{0x002C, kIdle, '.', false, "comma"}, PcKeyCase{0x002E, kIdle, '.', false, "point"},
        PcKeyCase{0x332C, kIdle, '.', false, "comma key"}, PcKeyCase{0x342E, kIdle, '.', false, "point key"},
        PcKeyCase{0x532C, kIdle, '.', false, "keypad comma"},
        // umlauts by scan code and the macro pairs
        PcKeyCase{0x2884, kIdle, '[', false, "typed ae"}, PcKeyCase{0x288E, kIdle, '[', false, "clicked Ae"},
        PcKeyCase{0x4165, kIdle, '[', false, "pair Ae"}, PcKeyCase{0x6165, kIdle, '[', false, "pair ae"},
        PcKeyCase{0x2794, kIdle, '\\', false, "oe key"}, PcKeyCase{0x4F65, kIdle, '\\', false, "pair Oe"},
        PcKeyCase{0x6F65, kIdle, '\\', false, "pair oe"}, PcKeyCase{0x1A81, kIdle, ']', false, "ue key"},
        PcKeyCase{0x5565, kIdle, ']', false, "pair Ue"}, PcKeyCase{0x7565, kText, ']', false, "pair ue"},
        // the bar, Enter, Escape, Backspace and Delete
        PcKeyCase{0x0020, kIdle, '^', false, "space"}, PcKeyCase{0x3920, kText, '^', false, "space key"},
        PcKeyCase{0x000D, kIdle, 'e', false, "Enter"}, PcKeyCase{0x1C0D, kIdle, 'e', false, "Enter key"},
        PcKeyCase{0x001B, kIdle, 'l', false, "Escape"}, PcKeyCase{0x0008, kIdle, 'k', false, "Backspace"},
        PcKeyCase{0x0E08, kIdle, 'k', false, "Backspace key"}, PcKeyCase{0x5300, kIdle, 'k', false, "Delete"},
        // F1..F7
        PcKeyCase{0x3B00, kIdle, 'l', false, "F1"}, PcKeyCase{0x3C00, kIdle, 'i', false, "F2"},
        PcKeyCase{0x3D00, kIdle, 'f', false, "F3"}, PcKeyCase{0x3E00, kIdle, 'a', false, "F4"},
        PcKeyCase{0x3F00, kIdle, 'b', false, "F5"}, PcKeyCase{0x4000, kIdle, 'c', false, "F6"},
        PcKeyCase{0x4100, kIdle, 'd', false, "F7"}, PcKeyCase{0x4200, kIdle, 0, false, "F8"},
        // cursor and page keys, and 65535: no key, not even in text entry
        PcKeyCase{0x4800, kText, 0, false, "cursor up"}, PcKeyCase{0x5000, kIdle, 0, false, "cursor down"},
        PcKeyCase{0x4900, kIdle, 0, false, "page up"}, PcKeyCase{0x5100, kText, 0, false, "page down"},
        PcKeyCase{0xFFFF, kText, 0, false, "65535"},
        // text entry only: the symbol's article key with shift armed
        PcKeyCase{0x003F, kText, 'A', true, "?"}, PcKeyCase{0x0C3F, kText, 'A', true, "? with scan code"},
        PcKeyCase{0x0221, kText, 'B', true, "!"}, PcKeyCase{0x343A, kText, 'C', true, ":"},
        PcKeyCase{0x0B3D, kText, 'D', true, "="}, PcKeyCase{0x563C, kText, 'E', true, "<"},
        PcKeyCase{0x563E, kText, 'F', true, ">"}, PcKeyCase{0x0928, kText, 'G', true, "("},
        PcKeyCase{0x0A29, kText, 'H', true, ")"}, PcKeyCase{0x0726, kText, 'I', true, "&"},
        PcKeyCase{0x0625, kText, 'J', true, "%"}, PcKeyCase{0x2B23, kText, 'K', true, "#"},
        PcKeyCase{0x1B2B, kText, 'L', true, "+"}, PcKeyCase{0x352D, kText, 'M', true, "-"},
        PcKeyCase{0x1B2A, kText, 'N', true, "*"}, PcKeyCase{0x082F, kText, 'O', true, "/"},
        PcKeyCase{0x1040, kText, 'P', true, "@"}, PcKeyCase{0x00DF, kText, 'S', true, "sharp s"},
        PcKeyCase{0x0C00, kText, 'S', true, "sharp s key"},
        PcKeyCase{0x0CDF, kText, 'S', true, "sharp s with scan code"},
        // ... and nothing outside text entry
        PcKeyCase{0x003F, kIdle, 0, false, "? outside text entry"},
        PcKeyCase{0x1B2B, kIdle, 0, false, "+ outside text entry"},
        PcKeyCase{0x0C00, kIdle, 0, false, "sharp s key outside text entry"},
        // anything else
        PcKeyCase{0x0322, kText, 0, false, "quotation mark"},
        PcKeyCase{0x00E2, kText, 0, false, "a with circumflex"},
        PcKeyCase{0x00C4, kIdle, 0, false, "a Windows umlaut that was not translated"},
        PcKeyCase{0x0000, kText, 0, false, "nothing"}),
    PcKeyCaseName);
// clang-format on

TEST(PcKeys, MapPcKeyArmsTheShiftOnlyInTextEntry) {
  gImage.run = RunState{};
  MapPcKey(0x003F);
  EXPECT_EQ(gImage.run.key, 0);
  EXPECT_EQ(gImage.run.shiftArmed, 0);

  gImage.run.textEntryOn = 1;
  MapPcKey(0x003F);
  EXPECT_EQ(gImage.run.key, 'A');
  EXPECT_EQ(gImage.run.shiftArmed, 1);
}

TEST(TextChars, ArticleKeysTypePlainAndShifted) {
  struct Case {
    uint8_t key;
    bool shifted;
    uint8_t typed;
  };
  const Case cases[] = {
      {'A', false, 'A'}, {'A', true, '?'}, {'P', true, '@'},   {'Q', true, 'Q'},   {'S', true, 0xE2},
      {'X', true, 'Y'},  {'Z', true, 'Z'}, {'[', false, 0xE1}, {'\\', true, 0xEF}, {']', false, 0xF5},
      {'^', false, ' '}, {'^', true, ' '}, {'1', false, 0},    {'e', true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextCharOf(c.key, c.shifted), c.typed) << c.key << (c.shifted ? " shifted" : "");
  }
}

TEST(PcKeysTest, EachPcKeyFeedsTheCodeOfItsRegisterKey) {
  struct Case {
    PcKeyPress press;
    std::optional<int> code;
  };
  const Case cases[] = {
      {{NamedKey::Return, U'\r', false}, 0x0D},
      {{NamedKey::Enter, U'\r', false}, 0x0D},
      {{NamedKey::Escape, 0x1B, false}, 0x1B},
      {{NamedKey::Backspace, 0x08, false}, 0x08},
      {{NamedKey::Delete, 0x7F, false}, 0x5300},  // Storno, not the character
      {{NamedKey::Space, U' ', false}, 0x20},
      {{NamedKey::F1, 0, false}, 0x3B00},
      {{NamedKey::F7, 0, false}, 0x4100},
      {{NamedKey::None, U'a', false}, 0x61},
      {{NamedKey::None, U'\u00E4', false}, -28},  // ä as a signed byte
      {{NamedKey::None, U'\u00DF', false}, -33},
      {{NamedKey::None, U'\u20AC', false}, -128},  // € is 0x80 in Windows-1252
      {{NamedKey::None, U'?', false}, 0x3F},
      {{NamedKey::None, U'\u4E2D', false}, std::nullopt},  // no Windows-1252 form
      {{NamedKey::None, U'a', true}, std::nullopt},        // Ctrl held
      {{NamedKey::Return, U'\r', true}, std::nullopt},
      {{NamedKey::Other, 0, false}, std::nullopt},  // F8, arrows
      {{NamedKey::None, 0, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyCodeOf(c.press), c.code)
        << "key " << static_cast<int>(c.press.key) << " character " << static_cast<uint32_t>(c.press.character);
  }
}

// The window's whole path: a typed key, the code it feeds, the form the key
// table reads and the register key; umlauts and ß come as signed bytes and
// reach their keys only as their keys' scan-code forms.
TEST(PcKeysTest, ATypedKeyReachesItsRegisterKey) {
  struct Case {
    PcKeyPress press;
    bool textEntry;
    uint8_t key;
    bool shift;
  };
  const Case cases[] = {
      {{NamedKey::None, U'\u00E4', false}, false, '[', false},  // ä
      {{NamedKey::None, U'\u00C4', false}, false, '[', false},  // Ä
      {{NamedKey::None, U'\u00F6', false}, false, '\\', false},
      {{NamedKey::None, U'\u00D6', false}, false, '\\', false},
      {{NamedKey::None, U'\u00FC', false}, false, ']', false},
      {{NamedKey::None, U'\u00DC', false}, false, ']', false},
      {{NamedKey::None, U'\u00DF', false}, true, 'S', true},  // ß in text entry
      {{NamedKey::None, U'\u00DF', false}, false, 0, false},
      {{NamedKey::None, U'a', false}, false, 'A', false},
      {{NamedKey::Return, U'\r', false}, false, 'e', false},
      {{NamedKey::Delete, 0x7F, false}, false, 'k', false},
      {{NamedKey::F2, 0, false}, false, 'i', false},
  };
  for (const Case& c : cases) {
    const std::optional<int> fed = PcKeyCodeOf(c.press);
    ASSERT_TRUE(fed.has_value()) << "character " << static_cast<uint32_t>(c.press.character);
    bool shift = false;
    EXPECT_EQ(PcKeyToKeyCode(static_cast<uint16_t>(KeyTableCodeOf(*fed)), c.textEntry, shift), c.key)
        << "character " << static_cast<uint32_t>(c.press.character);
    EXPECT_EQ(shift, c.shift) << "character " << static_cast<uint32_t>(c.press.character);
  }
}

}  // namespace
}  // namespace ferli
