// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry_routines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display.h"
#include "register_state.h"

namespace ferli {

namespace {

constexpr uint8_t kKeyEnter = 'e';
constexpr uint8_t kKeyStorno = 'k';

constexpr uint8_t kLongestNumber = 8;  // characters of a number entry, point included
constexpr uint8_t kPinLength = 5;
constexpr uint8_t kTextLineEnd = 40;  // last index of the text line: its NUL at the latest
constexpr uint8_t kLineWidth = 20;    // characters of a display line

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Decimal value of the digits in the entry buffer from index `from` up to the
// first character that is not a digit. Wraps modulo 2^32, so a narrower
// result taken from it wraps modulo its own width.
uint32_t DecimalValue(const RunState& r, std::size_t from) {
  uint32_t value = 0;
  for (std::size_t i = from; i < r.entryBuffer.size() && IsDigit(r.entryBuffer[i]); ++i) {
    value = value * 10u + static_cast<uint32_t>(r.entryBuffer[i] - '0');
  }
  return value;
}

bool HasPoint(const RunState& r) { return r.pointPosition < kLongestNumber; }

void AppendToEntry(RunState& r, uint8_t c) { r.entryBuffer[r.digitCount++] = c; }

// A digit or the decimal point of a number entry that still has room.
void TypeNumberKey(RunState& r, uint8_t key) {
  if (r.digitCount >= r.entryLimit) return;
  if (IsDigit(key)) {
    // Behind the point only two decimals are taken.
    if (!HasPoint(r) || r.digitCount < r.pointPosition + 3) AppendToEntry(r, key);
  } else if (key == '.' && !HasPoint(r)) {
    r.pointPosition = r.digitCount;
    AppendToEntry(r, key);
    // With room for two decimals the buffer reads "12.00" at once; the
    // decimals typed next overwrite the zeros.
    if (r.entryLimit - r.pointPosition >= 3) {
      r.entryBuffer[r.digitCount] = '0';
      r.entryBuffer[r.digitCount + 1u] = '0';
    }
  }
}

// "Enter" keeps the typed characters and, after a point, two decimals.
void CutEnteredNumber(RunState& r) {
  const std::size_t end = HasPoint(r) ? r.pointPosition + 3u : r.digitCount;
  r.entryBuffer[std::min<std::size_t>(end, kLongestNumber)] = 0;
}

// Line 2 keeps the first 19 - limit characters of the caller's prompt and
// shows the typed characters behind them.
void ShowNumberEntry(RunState& r) {
  PadLine2();
  r.line2[static_cast<std::size_t>(19 - r.entryLimit)] = 0;
  AppendText(r.line2.data(), r.entryBuffer.data(), r.line2.size());
}

void ShowPinPrompt(uint8_t typed) {
  char line[] = "GEHEIMZAHL:    -----";
  for (std::size_t i = 0; i < kPinLength; ++i) {
    if (i < typed) line[15 + i] = 'X';
  }
  SetLine2(line);
}

bool IsWord(const uint8_t* text, std::size_t length, const char* word) {
  return std::strlen(word) == length && std::memcmp(text, word, length) == 0;
}

// What "Enter" on a non-empty text means.
TextStatus ClassifyText(const uint8_t* text, std::size_t length) {
  if (IsWord(text, length, "DEL ALL")) return TextStatus::DeleteAllWord;
  // "LÖSCHEN" with the register's byte for Ö.
  if (IsWord(text, length, "DEL") || IsWord(text, length, "L\xEFSCHEN")) {
    return TextStatus::DeleteWord;
  }
  if (std::all_of(text, text + length, [](uint8_t c) { return c == ' '; })) {
    return TextStatus::BlankText;
  }
  return TextStatus::Text;
}

// A character of a text: the point and digits always, anything else only
// when letters are allowed, and never beyond the limit or the text line.
void TypeTextKey(RunState& r, uint8_t key) {
  const bool accepted = key == '.' || IsDigit(key) || r.lettersAllowed == 1;
  if (accepted && r.textCursor < r.textStart + r.entryLimit && r.textCursor < kTextLineEnd) {
    r.textLine[r.textCursor++] = key;
  }
}

}  // namespace

void ClearEntry() {
  RunState& r = gImage.run;
  r.entryBuffer.fill(0);
  r.digitCount = 0;
  r.pointPosition = kNoPointPosition;
}

void NumberEntry() {
  RunState& r = gImage.run;
  r.entryTimer = 5;
  r.textEntryOn = 0;
  if (r.entryLimit > kLongestNumber) r.entryLimit = kLongestNumber;

  const uint8_t key = r.key;
  TypeNumberKey(r, key);
  r.numberStatus = r.digitCount != 0 ? NumberStatus::Typing : NumberStatus::Empty;
  if (key == kKeyStorno) {
    r.numberStatus = r.digitCount != 0 ? NumberStatus::Cleared : NumberStatus::Cancelled;
    ClearEntry();
  } else if (key == kKeyEnter) {
    if (r.digitCount == 0) {
      r.numberStatus = NumberStatus::EnterEmpty;
    } else {
      CutEnteredNumber(r);
      r.numberStatus = NumberStatus::Entered;
    }
  }
  // The integer part stops at the point; above 65535 it wraps.
  r.enteredNumber = static_cast<uint16_t>(DecimalValue(r, 0));

  r.key = 0;
  if (r.digitCount != 0) ShowNumberEntry(r);
}

uint32_t EntryAmount() {
  const RunState& r = gImage.run;
  const uint32_t whole = DecimalValue(r, 0) * 100u;
  // The decimals as they stand: "12.50" after zero filling, "1234.5" when
  // there was no room for it (read as 5 cents).
  return HasPoint(r) ? whole + DecimalValue(r, r.pointPosition + 1u) : whole;
}

void PinEntry() {
  RunState& r = gImage.run;
  r.pinStatus = 1;
  r.enteredNumber = 0;
  r.entryLimit = kPinLength;

  const uint8_t key = r.key;
  bool ended = false;
  if (IsDigit(key)) {
    if (r.digitCount < kPinLength) AppendToEntry(r, key);
  } else if (key == kKeyStorno) {
    if (r.digitCount == 0) {
      ended = true;
    } else {
      r.entryBuffer[--r.digitCount] = 0;
    }
  } else if (key == kKeyEnter) {
    if (r.digitCount == kPinLength) {
      r.enteredNumber = static_cast<uint16_t>(DecimalValue(r, 0));
      if (r.enteredNumber == 0) {
        r.receiptStarted = 0;
        ShowNotAllowed();
      }
      ClearEntry();
      r.pinStatus = 2;
    } else {
      ended = true;
    }
  }

  if (ended) {
    // The next cycle abandons the function and returns to idle.
    r.receiptStarted = 0;
  } else {
    ShowPinPrompt(r.digitCount);
  }
  r.key = 0;
}

void TextEntry() {
  RunState& r = gImage.run;
  r.textEntryOn = 1;
  r.textStatus = TextStatus::Typing;
  r.textCursor = std::min(r.textCursor, kTextLineEnd);

  const uint8_t key = r.key;
  const bool empty = r.textCursor <= r.textStart;
  if (key == kKeyEnter) {
    if (empty) {
      r.textStatus = TextStatus::EnterEmpty;
    } else {
      r.textLine[r.textCursor] = 0;
      r.textStatus =
          ClassifyText(r.textLine.data() + r.textStart, static_cast<std::size_t>(r.textCursor - r.textStart));
    }
  } else if (key == kKeyStorno) {
    if (empty) {
      r.textStatus = TextStatus::Back;
    } else {
      --r.textCursor;
    }
  } else if (key != 0) {
    TypeTextKey(r, key);
  }

  if (r.textCursor <= r.textStart) {
    if (r.textStatus == TextStatus::Typing) r.textStatus = TextStatus::EmptyText;
  } else {
    // Line 2 shows the last 20 characters once the text is longer.
    r.windowStart = r.textCursor >= kLineWidth ? static_cast<uint8_t>(r.textCursor - kLineWidth) : 0;
  }

  r.key = 0;
  r.textLine[r.textCursor] = 0;
}

void ResetTextCursor() {
  RunState& r = gImage.run;
  r.textCursor = r.textStart;
  r.windowStart = 0;
}

void YesNoQuestion() {
  RunState& r = gImage.run;
  SetLine1("SIND SIE SICHER?");
  SetLine2("1(JA) ODER 0(NEIN):-");
  r.entryLimit = 1;
  NumberEntry();

  r.yesNoAnswer = 3;
  switch (r.numberStatus) {
    case NumberStatus::Entered: r.yesNoAnswer = r.enteredNumber == 1 ? 1 : 0; break;
    case NumberStatus::EnterEmpty:
    case NumberStatus::Cancelled: r.yesNoAnswer = 0; break;
    default: break;
  }
}

void ShowNotAllowed() {
  SetLine1("WAHL UNZUL\xE1SSIG");  // Ä in the register's character set
  SetLine2("");
  ShowNow();
}

void FormatPrice(uint16_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%5u.%02u", static_cast<unsigned>(value / 100u),
                static_cast<unsigned>(value % 100u));
  std::memcpy(gImage.run.amountText.data(), text, sizeof text);
}

bool TextsDiffer(const uint8_t* a, const uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return true;
    if (a[i] == 0) return false;
  }
  return false;
}

void AppendText(uint8_t* line, const uint8_t* text, std::size_t n) {
  if (n == 0) return;
  line[n - 1] = 0;
  std::size_t end = 0;
  while (line[end] != 0) ++end;
  for (; end + 1 < n && *text != 0; ++end, ++text) line[end] = *text;
  line[end] = 0;
}

}  // namespace ferli
