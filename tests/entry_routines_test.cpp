// SPDX-License-Identifier: GPL-3.0-or-later
// The entry routines driven key by key, as the register's modes and
// functions call them: set the current key, call the routine, read the run
// state and display line 2.
#include "entry_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "display.h"
#include "param_names.h"
#include "register_state.h"

namespace ferli {
namespace {

std::string LineText(const uint8_t* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
  return text;
}

template <std::size_t N>
std::string LineText(const std::array<uint8_t, N>& bytes) {
  return LineText(bytes.data(), N);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <std::size_t N>
void SetText(std::array<uint8_t, N>& line, const std::string& text) {
  line.fill(0);
  for (std::size_t i = 0; i < text.size(); ++i) line[i] = static_cast<uint8_t>(text[i]);
}

class EntryRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    gImage.run = RunState{};
    gImage.run.receiptStarted = 1;
    ClearEntry();
  }

  // Feeds every byte of keys to the routine, one call per key.
  static void Press(void (*routine)(), const std::string& keys) {
    for (const char c : keys) {
      gImage.run.key = static_cast<uint8_t>(c);
      routine();
      ASSERT_EQ(gImage.run.key, 0) << "key not consumed: " << c;
    }
  }

  static void StartNumber(uint8_t limit) {
    gImage.run.entryLimit = limit;
    SetLine2Bytes("EINGABE        ");
  }

  static void SetLine2Bytes(const std::string& text) { SetText(gImage.run.line2, text); }

  static void StartText(uint8_t limit, uint8_t letters, const std::string& prefix = "") {
    RunState& r = gImage.run;
    SetText(r.textLine, prefix);
    r.textStart = static_cast<uint8_t>(prefix.size());
    r.entryLimit = limit;
    r.lettersAllowed = letters;
    ResetTextCursor();
  }

  static std::string TypedText() {
    const RunState& r = gImage.run;
    return LineText(r.textLine.data() + r.textStart, r.textLine.size() - r.textStart);
  }
};

// ---- number entry ---------------------------------------------------------

struct NumberCase {
  uint8_t limit;
  const char* keys;
  NumberStatus status;
  const char* buffer;  // as it stands after the last key
  uint16_t number;     // entered number
  uint32_t amount;     // EntryAmount
  const char* line2;   // display line 2 after the last key
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << "limit " << int{c.limit} << " keys " << c.keys; }

class NumberEntryCases : public EntryRoutines, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberEntryCases, BufferNumberAmountAndDisplay) {
  const NumberCase& c = GetParam();
  StartNumber(c.limit);
  Press(NumberEntry, c.keys);
  const RunState& r = gImage.run;
  EXPECT_EQ(r.numberStatus, c.status);
  EXPECT_EQ(LineText(r.entryBuffer), c.buffer);
  EXPECT_EQ(r.enteredNumber, c.number);
  EXPECT_EQ(EntryAmount(), c.amount);
  EXPECT_EQ(LineText(r.line2), c.line2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, NumberEntryCases,
    ::testing::Values(
        // zero filling: the buffer reads 12.00 as soon as the point is typed
        NumberCase{6, "12.", NumberStatus::Typing, "12.00", 12, 1200, "EINGABE      12.00"},
        NumberCase{6, "12.5", NumberStatus::Typing, "12.50", 12, 1250, "EINGABE      12.50"},
        NumberCase{6, "12.5e", NumberStatus::Entered, "12.50", 12, 1250, "EINGABE      12.50"},
        NumberCase{6, "123.5", NumberStatus::Typing, "123.50", 123, 12350, "EINGABE      123.50"},
        // no room for the zero filling: the decimal is read as it stands
        NumberCase{6, "1234.5", NumberStatus::Typing, "1234.5", 1234, 123405, "EINGABE      1234.5"},
        NumberCase{6, "1234.56e", NumberStatus::Entered, "1234.5", 1234, 123405, "EINGABE      1234.5"},
        // the integer part wraps at 16 bits, the amount does not
        NumberCase{6, "70000e", NumberStatus::Entered, "70000", 4464, 7000000, "EINGABE      70000"},
        // a third decimal and a second point are ignored
        NumberCase{6, "1.234", NumberStatus::Typing, "1.23", 1, 123, "EINGABE      1.23"},
        NumberCase{6, "12..3", NumberStatus::Typing, "12.30", 12, 1230, "EINGABE      12.30"},
        NumberCase{6, ".5e", NumberStatus::Entered, ".50", 0, 50, "EINGABE      .50"},
        // the limit counts the point; a limit above 8 becomes 8
        NumberCase{3, "12345", NumberStatus::Typing, "123", 123, 12300, "EINGABE         123"},
        NumberCase{12, "1234567890", NumberStatus::Typing, "12345678", 24910, 1234567800,
                   "EINGABE    12345678"},
        NumberCase{8, "1234567.e", NumberStatus::Entered, "1234567.", 54919, 123456700,
                   "EINGABE    1234567."},
        // results without characters leave the caller's prompt alone
        NumberCase{6, "e", NumberStatus::EnterEmpty, "", 0, 0, "EINGABE        "},
        NumberCase{6, "k", NumberStatus::Cancelled, "", 0, 0, "EINGABE        "},
        NumberCase{6, "A", NumberStatus::Empty, "", 0, 0, "EINGABE        "},
        NumberCase{6, "12.5k", NumberStatus::Cleared, "", 0, 0, "EINGABE      12.50"}),
    [](const auto& row) { return "limit" + std::to_string(row.param.limit) + "_" + test::KeysName(row.param.keys); });
// clang-format on

TEST_F(EntryRoutines, NumberEntryClearsOnStornoAndRestartsTheTimer) {
  StartNumber(6);
  gImage.run.textEntryOn = 1;
  Press(NumberEntry, "12.5");
  EXPECT_EQ(gImage.run.entryTimer, 5);
  EXPECT_EQ(gImage.run.textEntryOn, 0);

  Press(NumberEntry, "k");
  EXPECT_EQ(gImage.run.digitCount, 0);
  EXPECT_EQ(gImage.run.pointPosition, kNoPointPosition);
  EXPECT_EQ(gImage.run.entryBuffer, (std::array<uint8_t, 9>{}));

  // A fresh entry after the Storno: a point may be typed again.
  Press(NumberEntry, "3.1e");
  EXPECT_EQ(EntryAmount(), 310u);
}

// ---- PIN entry ------------------------------------------------------------

TEST_F(EntryRoutines, PinPromptShowsTypedDigitsAndStornoEndsItWhenEmpty) {
  struct Step {
    char key;
    const char* shown;  // behind "GEHEIMZAHL:    "
    uint8_t receiptStarted;
  };
  const std::vector<Step> steps = {{'1', "X----", 1}, {'2', "XX---", 1}, {'A', "XX---", 1}, {'.', "XX---", 1},
                                   {'k', "X----", 1}, {'k', "-----", 1}, {'k', "-----", 0}};
  SetLine2Bytes("GEHEIMZAHL:    -----");
  for (const Step& s : steps) {
    gImage.run.key = static_cast<uint8_t>(s.key);
    PinEntry();
    EXPECT_EQ(LineText(gImage.run.line2), std::string("GEHEIMZAHL:    ") + s.shown) << s.key;
    EXPECT_EQ(gImage.run.receiptStarted, s.receiptStarted) << s.key;
    EXPECT_EQ(gImage.run.pinStatus, 1);
    EXPECT_EQ(gImage.run.entryLimit, 5);
  }
}

TEST_F(EntryRoutines, PinResults) {
  struct Case {
    const char* keys;
    uint8_t pinStatus;
    uint16_t number;
    uint8_t receiptStarted;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"12345e", 2, 12345, 1, "-----"}, {"123456e", 2, 12345, 1, "-----"},  // a sixth digit is not taken
      {"99999e", 2, 34463, 1, "-----"},                                     // the code wraps at 16 bits
      {"1234e", 1, 0, 0, "XXXX-"},                                          // unfinished: back to idle, no message
      {"e", 1, 0, 0, "-----"},
  };
  for (const Case& c : cases) {
    SetUp();
    SetLine2Bytes("GEHEIMZAHL:    -----");
    Press(PinEntry, c.keys);
    const RunState& r = gImage.run;
    EXPECT_EQ(r.pinStatus, c.pinStatus) << c.keys;
    EXPECT_EQ(r.enteredNumber, c.number) << c.keys;
    EXPECT_EQ(r.receiptStarted, c.receiptStarted) << c.keys;
    EXPECT_EQ(LineText(r.line2), std::string("GEHEIMZAHL:    ") + c.shown) << c.keys;
    EXPECT_EQ(r.messageHold, 0) << c.keys;
  }
}

TEST_F(EntryRoutines, PinOfZerosIsNotAllowed) {
  Press(PinEntry, "00000e");
  const RunState& r = gImage.run;
  EXPECT_EQ(Trimmed(LineText(r.line1)), "WAHL UNZUL\xE1SSIG");
  // The front panel holds the message (in the PC character set) until the next key.
  EXPECT_EQ(r.messageHold, 1);
  EXPECT_EQ(Trimmed(LineText(PcLine1(), 42)), "WAHL UNZUL\xC4SSIG");
  EXPECT_EQ(Trimmed(LineText(PcLine2(), 42)), "");
  EXPECT_EQ(r.receiptStarted, 0);
  EXPECT_EQ(r.pinStatus, 2);
  EXPECT_EQ(r.enteredNumber, 0);
  EXPECT_EQ(r.digitCount, 0);
}

TEST_F(EntryRoutines, ShowNotAllowedEmptiesLine2AndHoldsTheMessage) {
  SetLine2Bytes("EINGABE      12.50");
  ShowNotAllowed();
  EXPECT_EQ(Trimmed(LineText(gImage.run.line1)), "WAHL UNZUL\xE1SSIG");
  EXPECT_EQ(Trimmed(LineText(gImage.run.line2)), "");
  EXPECT_EQ(gImage.run.messageHold, 1);
}

// ---- text entry -----------------------------------------------------------

TEST_F(EntryRoutines, TextStopsAtTheLimitAndScrollsTheWindow) {
  StartText(27, 1);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xE1\xEF";
  struct Step {
    std::size_t typed;
    uint8_t cursor;
    uint8_t windowStart;
  };
  // 28 keys: the 28th character is beyond the limit.
  const std::vector<Step> steps = {{1, 1, 0}, {20, 20, 0}, {21, 21, 1}, {25, 25, 5}, {27, 27, 7}, {28, 27, 7}};
  std::size_t done = 0;
  for (const Step& s : steps) {
    Press(TextEntry, alphabet.substr(done, s.typed - done));
    done = s.typed;
    EXPECT_EQ(gImage.run.textCursor, s.cursor) << s.typed;
    EXPECT_EQ(gImage.run.windowStart, s.windowStart) << s.typed;
    EXPECT_EQ(TypedText(), alphabet.substr(0, s.cursor)) << s.typed;
    EXPECT_EQ(gImage.run.textStatus, TextStatus::Typing);
    EXPECT_EQ(gImage.run.textEntryOn, 1);
  }
}

TEST_F(EntryRoutines, TextNeverRunsPastTheTextLine) {
  StartText(27, 1, std::string(30, '-'));
  Press(TextEntry, std::string(27, 'A'));
  EXPECT_EQ(gImage.run.textCursor, 40);
  EXPECT_EQ(gImage.run.windowStart, 20);
  EXPECT_EQ(gImage.run.textLine[40], 0);
  EXPECT_EQ(TypedText(), std::string(10, 'A'));
}

TEST_F(EntryRoutines, EnterClassifiesTheWholeText) {
  struct Case {
    std::string keys;  // typed before "Enter"
    TextStatus status;
  };
  const std::vector<Case> cases = {
      {"DEL ALL", TextStatus::DeleteAllWord},
      {"DEL", TextStatus::DeleteWord},
      {"L\xEFSCHEN", TextStatus::DeleteWord},
      {"LOSCHEN", TextStatus::Text},
      {"DELL", TextStatus::Text},  // the words match only the whole text
      {"DEL AL", TextStatus::Text},
      {"DEL ALLE", TextStatus::Text},
      {"DELXk", TextStatus::DeleteWord},  // Storno took the X back
      {"   ", TextStatus::BlankText},
      {" A ", TextStatus::Text},
      {"", TextStatus::EnterEmpty},
      {"Ak", TextStatus::EnterEmpty},
  };
  for (const Case& c : cases) {
    SetUp();
    StartText(27, 1, "NAME:");
    Press(TextEntry, c.keys + "e");
    EXPECT_EQ(gImage.run.textStatus, c.status) << c.keys;
  }
}

TEST_F(EntryRoutines, StornoRemovesCharactersButNotThePrefix) {
  StartText(27, 1, "EINGABE:");
  SetText(gImage.run.textLine, "EINGABE:KAFFEE");  // the old value behind the prefix
  struct Step {
    char key;
    TextStatus status;
    const char* line;
  };
  // clang-format off
  const std::vector<Step> steps = {
      {'\0', TextStatus::EmptyText, "EINGABE:"},  // no key: the old value is cut off
      {'T', TextStatus::Typing, "EINGABE:T"},
      {'E', TextStatus::Typing, "EINGABE:TE"},
      {'k', TextStatus::Typing, "EINGABE:T"},
      {'k', TextStatus::EmptyText, "EINGABE:"},
      {'k', TextStatus::Back, "EINGABE:"},
      {'k', TextStatus::Back, "EINGABE:"}};
  // clang-format on
  for (const Step& s : steps) {
    gImage.run.key = static_cast<uint8_t>(s.key);
    TextEntry();
    EXPECT_EQ(gImage.run.textStatus, s.status) << s.key;
    EXPECT_EQ(LineText(gImage.run.textLine), s.line) << s.key;
  }
  EXPECT_EQ(gImage.run.textCursor, 8);
}

TEST_F(EntryRoutines, WithoutLettersOnlyDigitsAndPointAreTyped) {
  // "a" is the Preis 1 key, typed as its own letter when letters are allowed.
  const std::string keys = "A1\xE1.B 9a";
  struct Case {
    uint8_t letters;
    const char* text;
  };
  for (const Case c : {Case{1, "A1\xE1.B 9a"}, Case{0, "1.9"}, Case{2, "1.9"}}) {
    SetUp();
    StartText(27, c.letters);
    Press(TextEntry, keys);
    EXPECT_EQ(TypedText(), c.text) << int{c.letters};
  }
}

TEST_F(EntryRoutines, ResetTextCursorStartsANewTextAtTheStart) {
  StartText(27, 1, "NR:");
  Press(TextEntry, std::string(22, 'Z'));
  ASSERT_EQ(gImage.run.windowStart, 5);
  ResetTextCursor();
  EXPECT_EQ(gImage.run.textCursor, 3);
  EXPECT_EQ(gImage.run.windowStart, 0);
}

// ---- yes/no question ------------------------------------------------------

TEST_F(EntryRoutines, YesNoAnswers) {
  struct Case {
    const char* keys;
    uint8_t answer;
    const char* line2;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"1e", 1, "1(JA) ODER 0(NEIN)1"},
      {"5e", 0, "1(JA) ODER 0(NEIN)5"},  // the digit replaces the 19th character
      {"0e", 0, "1(JA) ODER 0(NEIN)0"},
      {"e", 0, "1(JA) ODER 0(NEIN):-"},
      {"k", 0, "1(JA) ODER 0(NEIN):-"},
      {"1", 3, "1(JA) ODER 0(NEIN)1"},
      {"15", 3, "1(JA) ODER 0(NEIN)1"},  // one digit only
      {"1k", 3, "1(JA) ODER 0(NEIN):-"},
      {"1ke", 0, "1(JA) ODER 0(NEIN):-"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    Press(YesNoQuestion, c.keys);
    EXPECT_EQ(gImage.run.yesNoAnswer, c.answer) << c.keys;
    EXPECT_EQ(LineText(gImage.run.line1), "SIND SIE SICHER?") << c.keys;
    EXPECT_EQ(LineText(gImage.run.line2), c.line2) << c.keys;
  }
}

// ---- helpers --------------------------------------------------------------

TEST(EntryHelpers, FormatPrice) {
  const std::vector<std::pair<uint16_t, const char*>> cases = {
      {0, "    0.00"}, {5, "    0.05"}, {1250, "   12.50"}, {65535, "  655.35"}};
  for (const auto& [value, text] : cases) {
    gImage.run.amountText.fill('#');
    FormatPrice(value);
    EXPECT_EQ(LineText(gImage.run.amountText), text);
    EXPECT_EQ(gImage.run.amountText[8], 0);
  }
}

TEST(EntryHelpers, TextsDiffer) {
  struct Case {
    std::array<uint8_t, 6> a;
    std::array<uint8_t, 6> b;
    std::size_t n;
    bool differ;
  };
  const std::vector<Case> cases = {
      {{'A', 'B', 'C', 0, 'x'}, {'A', 'B', 'C', 0, 'y'}, 5, false},  // equal up to the NUL
      {{'A', 'B', 'C', 'D'}, {'A', 'B', 'C', 'E'}, 3, false},        // equal in n bytes
      {{'A', 'B', 'C', 'D'}, {'A', 'B', 'C', 'E'}, 4, true},
      {{'A', 'B'}, {'A', 'B', 'C'}, 3, true},  // one text is shorter
      {{'A'}, {'B'}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextsDiffer(c.a.data(), c.b.data(), c.n), c.differ);
  }
}

TEST(EntryHelpers, AppendTextStaysInsideTheLine) {
  struct Case {
    const char* line;
    const char* text;
    std::size_t n;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"EIN", "GABE", 21, "EINGABE"},
      {"EIN", "GABE 123", 8, "EINGABE"},  // filled up to n - 2
      {"ABCDEFGH", "XY", 5, "ABCD"},      // the line itself is cut at n - 1
      {"", "", 4, ""},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 24> line{};
    const std::string source = c.line;
    std::copy(source.begin(), source.end(), line.begin());
    line.back() = '#';  // beyond every n: must stay untouched
    const std::string text = c.text;
    std::vector<uint8_t> textBytes(text.begin(), text.end());
    textBytes.push_back(0);
    AppendText(line.data(), textBytes.data(), c.n);
    EXPECT_EQ(LineText(line.data(), c.n), c.result) << c.line << " + " << c.text;
    EXPECT_EQ(line.back(), '#');
  }
}

}  // namespace
}  // namespace ferli
