// SPDX-License-Identifier: GPL-3.0-or-later
#include "display.h"

#include <cstdio>
#include <cstring>

#include "device_text.h"
#include "journal.h"
#include "memory_areas.h"

namespace ferli {

namespace {

// Blank-fills from the text's end to column 20. "STORNO" ends at 6, so bytes 6 to 19 become blanks
// and byte 20 the NUL.
void PadLine(std::array<uint8_t, 21>& line) {
  std::size_t end = DeviceTextLength(line.data(), 20);
  for (; end < 20; ++end) line[end] = ' ';
  line[20] = 0;
}

// ToPcText also copies the byte after the text, so 20 characters write 21 bytes. The buffer is
// cleared first, which leaves zeros behind them.
void ConvertLine(std::array<uint8_t, 42>& pc, const uint8_t* source, std::size_t count) {
  pc.fill(0);
  ToPcText(pc.data(), source, count, false);
}

// "%-20s" of a register text: at most 20 characters, blank-filled.
void LeftAligned20(std::array<uint8_t, 21>& line, const uint8_t* text, std::size_t size) {
  // The limit is the smaller of field size and line width, so a field filled without a NUL is not
  // read past its end.
  const std::size_t length = DeviceTextLength(text, size < 20 ? size : 20);
  std::memcpy(line.data(), text, length);
  for (std::size_t i = length; i < 20; ++i) line[i] = ' ';
  line[20] = 0;
}

// Overwrites from position on and leaves the columns before it alone. Characters that would pass
// column 19 are dropped.
void WriteAt(std::array<uint8_t, 21>& line, std::size_t position, const char* text) {
  for (std::size_t i = 0; text[i] != 0 && position + i < 20; ++i) line[position + i] = static_cast<uint8_t>(text[i]);
  line[20] = 0;
}

bool ArticleIsDeposit(unsigned article) { return (ArticleBytes(article)[art::kFlags] & art::kFlagDeposit) != 0; }
bool CombinationIsDeposit(unsigned article) {
  return (ArticleBytes(article)[art::kCombinationFlags] & art::kFlagDeposit) != 0;
}

// The goods value the calculator shows: quantities times prices at the
// current level, deposits left out.
uint32_t CalculatorTotal() {
  const RunState& run = Run();
  uint32_t total = 0;
  const unsigned level = CurrentPriceLevel() % 3;
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    const uint32_t quantity = run.calculatorQuantity[a];
    if (quantity == 0) continue;
    // An article and its combination carry separate deposit flags, so one can count while the
    // other is left out. Three units at 250 with a combination price of 100 add 750 and 300.
    if (!ArticleIsDeposit(a)) total += quantity * LoadU16(PriceBytes(a, level));
    if (ArticleBytes(a)[art::kHasCombination] == 1 && !CombinationIsDeposit(a)) {
      total += quantity * LoadU16(CombinationPriceBytes(a));
    }
  }
  return total;
}

// The first matching case wins: a newly shown operator, a test order, change due, the last
// article, an empty programming, and otherwise the end of the order.
void ComposeContextLine() {
  RunState& run = Run();
  char text[32];
  if (run.keyShown && !run.waitingForKey) {
    // Cleared on first use, so the operator's name appears in one composition and the next one
    // moves on to the other cases.
    run.keyShown = 0;
    const unsigned current = CurrentOperatorNumber();
    LoadArea(Area::OperatorRecord, current);
    SetLine2("");
    std::memcpy(run.line2.data(), OperatorBytes(current), op::kNameSize);
    // Ends the name even when it fills its whole field.
    run.line2[op::kNameSize - 1] = 0;
    // Change left from the previous receipt must not reappear once the name has been shown.
    run.changeAmount = 0;
  } else if (run.testOrder != 0) {
    SetLine2("TESTBESTELLUNG");
  } else if (run.changeAmount != 0) {
    // The change is kept in the currency it was tendered in. Its divisor at that time serves as
    // the multiplier into the currency shown now.
    ConvertAmount(run.changeAmount, run.changeDivisor);
    FormatAmount(run.conversionResult);
    // The literal is split after \xF5 because the C that follows would otherwise be read as
    // another hex digit. Twelve characters of text and eight of amount fill the 20 columns.
    std::snprintf(text, sizeof text,
                  "ZUR\xF5"
                  "CK      %s",
                  reinterpret_cast<const char*>(run.amountText.data()));
    SetLine2(text);
  } else if (run.itemCount != 0) {
    const uint8_t* article = ArticleBytes(run.lastArticle);
    LeftAligned20(run.line2, article + art::kName, prog::kTextSize);
    std::snprintf(text, sizeof text, " %3u", static_cast<unsigned>(article[art::kQuantity]));
    // A blank and three digits take columns 16 to 19, over the end of a long name.
    WriteAt(run.line2, 16, text);
  } else if (*ProgrammingBytes(prog::kDataPresent) == 0) {
    SetLine2(
        "ALLES GEL\xEF"
        "SCHT");
  } else {
    SetLine2("BESTELLUNG ENDE");
  }
}

}  // namespace

void SetLine1(const char* text) { SetDeviceText(Run().line1.data(), 21, text); }
void SetLine2(const char* text) { SetDeviceText(Run().line2.data(), 21, text); }

void CopyToLine2(const uint8_t* text, std::size_t size) {
  RunState& run = Run();
  const std::size_t length = DeviceTextLength(text, size < 20 ? size : 20);
  run.line2.fill(0);
  std::memcpy(run.line2.data(), text, length);
}

void PadLine1() { PadLine(Run().line1); }
void PadLine2() { PadLine(Run().line2); }

// Bypasses RefreshDisplay and sets messageHold, so later refreshes leave the message standing
// until the hold is cleared, as KeyHandler does for the next key.
void ShowNow() {
  RunState& run = Run();
  PadLine1();
  PadLine2();
  ConvertLine(run.pcLine1, run.line1.data(), 20);
  ConvertLine(run.pcLine2, run.line2.data(), 20);
  run.messageHold = 1;
}

// messageHold blocks refreshes until it is cleared elsewhere, while macroHold blocks just one,
// since it is reset at the end here.
void RefreshDisplay() {
  RunState& run = Run();
  if (run.messageHold == 0 && run.macroHold == 0) {
    PadLine1();
    ConvertLine(run.pcLine1, run.line1.data(), 20);
    if (run.textEntryOn) {
      // The window shows 20 characters of the text line from its start on.
      const std::size_t start = run.windowStart <= 20 ? run.windowStart : 20;
      // The padding goes into the text line itself. With "ABC" and a window start of 5, bytes 3 to
      // 24 become blanks and byte 25 the NUL.
      std::size_t end = DeviceTextLength(run.textLine.data(), start + 20);
      for (; end < start + 20; ++end) run.textLine[end] = ' ';
      run.textLine[start + 20] = 0;
      ConvertLine(run.pcLine2, run.textLine.data() + start, 20);
    } else {
      PadLine2();
      ConvertLine(run.pcLine2, run.line2.data(), 20);
    }
  }
  run.macroHold = 0;
}

const uint8_t* PcLine1() { return Run().pcLine1.data(); }
const uint8_t* PcLine2() { return Run().pcLine2.data(); }

void ComposeStatusDisplay() {
  RunState& run = Run();
  if (run.mode == kModeIdle && run.waitingForKey && run.calculatorMode == 0 && run.testOrder == 0) {
    SetLine1("DRUCKER GESPERRT");
    SetLine2(
        "SCHL\xF5"
        "SSEL STECKEN");
    return;
  }
  // Checked only while no receipt is open, so one already begun keeps its normal display.
  if (run.mode == kModeIdle && run.calculatorMode == 0 && run.testOrder == 0 && run.itemCount == 0 &&
      JournalRefusesSales()) {
    SetLine1("JOURNAL VOLL");
    SetLine2("BITTE DATEN AUSLESEN");
    return;
  }
  ComposeContextLine();

  uint32_t total = run.receiptTotal;
  if (run.calculatorMode != 0) {
    total = CalculatorTotal();
    if (total != 0) {
      const uint8_t* article = ArticleBytes(run.calculatorLastArticle);
      LeftAligned20(run.line2, article + art::kName, prog::kTextSize);
      char text[16];
      std::snprintf(text, sizeof text, " %5u",
                    static_cast<unsigned>(run.calculatorQuantity[run.calculatorLastArticle % 30]));
      WriteAt(run.line2, 14, text);
    } else {
      SetLine2("WARENWERTRECHNER");
    }
  }
  // Totals are held in the base currency, whose divisor is 10000, and are converted to the
  // currency shown.
  ConvertAmount(total, 10000);
  FormatAmount(run.conversionResult);

  if (run.testOrder != 0) {
    SetLine1(run.operatorMode && run.testOrder == 1 ? "BEDIENERDATEN" : "GESAMTDATEN");
  } else {
    char text[40];
    // Level, blank, three-letter currency name, seven blanks and an eight-character amount make
    // exactly 20 columns.
    std::snprintf(text, sizeof text, "%u %s       %s", CurrentPriceLevel() + 1u,
                  reinterpret_cast<const char*>(run.displayCurrencyName.data()),
                  reinterpret_cast<const char*>(run.amountText.data()));
    SetLine1(text);
  }
}

// Values are capped at 9999999, shown as "99999.99", which keeps the text at eight characters. 250
// gives "    2.50".
void FormatAmount(uint32_t value) {
  if (value >= 9999999) value = 9999999;
  std::snprintf(reinterpret_cast<char*>(Run().amountText.data()), Run().amountText.size(), "%5lu.%02u",
                static_cast<unsigned long>(value / 100), static_cast<unsigned>(value % 100));
}

// Leaves value * multiplier / divisor in conversionResult, rounded down. Equal factors or a zero
// factor return the value unchanged, which also avoids dividing by zero.
void ConvertAmount(uint32_t value, uint32_t multiplier) {
  RunState& run = Run();
  const uint32_t divisor = run.displayDivisor;
  if (multiplier == divisor || multiplier == 0 || divisor == 0) {
    run.conversionResult = value;
    return;
  }
  // The register peels the value off in steps whose product with the
  // multiplier stays within 32 bits, adding each step's share. The same sum
  // is taken here in one multiplication, so that a huge multiplier (a rate
  // from a damaged memory) cannot make it loop for seconds.
  const uint32_t step = 4294967295u / multiplier;
  // The value - 1 makes an exact multiple of step leave a full step as the rest instead of 0.
  const uint32_t steps = value > step ? (value - 1) / step : 0;
  const uint32_t rest = value - steps * step;
  // Each share is rounded down on its own. For 1000000 with multiplier 10000 and divisor 30000,
  // step is 429496, two steps give 2 * 143165 and the rest of 141008 gives 47002. The sum is
  // 333332, one less than a single division.
  const uint64_t perStep = uint64_t{step} * multiplier / divisor;
  const uint64_t sum = uint64_t{steps} * perStep + uint64_t{rest} * multiplier / divisor;
  const auto result = static_cast<uint32_t>(sum);  // the register's 32-bit sum wraps
  run.conversionResult = result;
}

void UseBaseCurrency() {
  RunState& run = Run();
  run.displayDivisor = 10000;
  std::memcpy(run.displayCurrencyName.data(), ProgrammingBytes(prog::kBaseCurrency), prog::kCurrencyNameSize);
  run.displayCurrencyName[3] = 0;
}

// The exchange rate doubles as the marker for the second currency: when the divisor already equals
// it, the display goes back to the base currency.
void ToggleDisplayCurrency() {
  RunState& run = Run();
  if (run.displayDivisor != ExchangeRate()) {
    run.displayDivisor = ExchangeRate();
    std::memcpy(run.displayCurrencyName.data(), ProgrammingBytes(prog::kSecondCurrency), prog::kCurrencyNameSize);
    run.displayCurrencyName[3] = 0;
  } else {
    UseBaseCurrency();
  }
  // Going idle also ends a number entry in progress. HandleNumberEntryKey therefore saves the
  // typed amount before it calls this.
  run.mode = kModeIdle;
  run.articleOfKey = prog::kNoArticle;
  run.displayPending = 1;
}

}  // namespace ferli
