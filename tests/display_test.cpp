// SPDX-License-Identifier: GPL-3.0-or-later
// The two display lines: amounts and their conversion into the display
// currency, the status display, the text entry window and held messages.
#include "display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device_text.h"
#include "entry_routines.h"
#include "little_endian.h"
#include "memory_areas.h"

namespace ferli {
namespace {

std::string Text(const uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

template <std::size_t N>
std::string Text(const std::array<uint8_t, N>& bytes) {
  return Text(bytes.data());
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    gImage = RegisterImage{};
    SetDeviceText(ProgrammingBytes(prog::kBaseCurrency), prog::kCurrencyNameSize, "EUR");
    SetDeviceText(ProgrammingBytes(prog::kSecondCurrency), prog::kCurrencyNameSize, "CHF");
    *ProgrammingBytes(prog::kDataPresent) = 1;
    SetCurrentOperatorNumber(op::kTotalsOperator);
    RunState& run = gImage.run;
    run.mode = kModeIdle;
    UseBaseCurrency();
  }

  static void Article(unsigned a, const char* name, uint16_t price) {
    SetDeviceText(ArticleBytes(a) + art::kName, prog::kTextSize, name);
    WriteTripleU16(PriceBytes(a, 0), price);
  }

  // Composes the status display and shows it as the cycle does.
  static void Compose() {
    ComposeStatusDisplay();
    RefreshDisplay();
  }
  static std::string Pc1() { return Text(PcLine1()); }
  static std::string Pc2() { return Text(PcLine2()); }
};

TEST(FormatAmount, FiveDigitsPointTwoDecimals) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0, "    0.00"},       {5, "    0.05"},       {1250, "   12.50"},     {123456, " 1234.56"},
      {9999998, "99999.98"}, {9999999, "99999.99"}, {10000000, "99999.99"}, {4294967295u, "99999.99"},
  };
  for (const auto& c : cases) {
    FormatAmount(c.value);
    EXPECT_EQ(Text(gImage.run.amountText), c.text) << c.value;
  }
}

TEST(ConvertAmount, ValueTimesMultiplierOverDisplayDivisorWithoutOverflow) {
  const struct {
    uint32_t value, multiplier, divisor, result;
  } cases[] = {
      {1250, 10000, 20000, 625},   // a total shown in the second currency
      {375, 20000, 10000, 750},    // change typed in it, shown in the base currency
      {1250, 10000, 10000, 1250},  // multiplier equals the divisor
      {1250, 0, 20000, 1250},      // either of them 0: unchanged
      {1250, 20000, 0, 1250},
      {0, 10000, 20000, 0},
      // far beyond 32 bits as one product; the steps keep every part inside
      {4000000000u, 10000, 20000, 2000000000u},
      {4000000000u, 7, 9, 3111111111u},
      {4294967295u, 1, 2, 2147483647u},
      // each step is rounded down on its own: one cent less than exact here
      {4294967295u, 3, 7, 1840700268u},
      {9999999, 4294967295u, 4294967294u, 9999999},
  };
  for (const auto& c : cases) {
    gImage.run.displayDivisor = c.divisor;
    ConvertAmount(c.value, c.multiplier);
    EXPECT_EQ(gImage.run.conversionResult, c.result) << c.value << " * " << c.multiplier << " / " << c.divisor;
    if (c.multiplier != 0 && c.divisor != 0 && c.multiplier != c.divisor) {
      // never above the exact quotient, and at most one cent below it per step
      const uint64_t exact = uint64_t{c.value} * c.multiplier / c.divisor;
      const uint64_t steps = c.value / (4294967295u / c.multiplier) + 1;
      EXPECT_LE(gImage.run.conversionResult, exact);
      EXPECT_GE(gImage.run.conversionResult + steps, exact);
    }
  }
}

TEST_F(Display, StatusLineOneShowsLevelCurrencyAndTotal) {
  const struct {
    uint8_t level;
    uint32_t total;
    uint32_t divisor;  // 10000: the base currency
    const char* line1;
  } cases[] = {
      {0, 1250, 10000, "1 EUR          12.50"},     {2, 0, 10000, "3 EUR           0.00"},
      {0, 1250, 20000, "1 CHF           6.25"},     {1, 9999999, 10000, "2 EUR       99999.99"},
      {0, 12345678, 10000, "1 EUR       99999.99"},
  };
  for (const auto& c : cases) {
    SetCurrentPriceLevel(c.level);
    StoreU32(gImage.working.exchangeRate.data(), c.divisor);
    UseBaseCurrency();
    if (c.divisor != 10000) ToggleDisplayCurrency();
    gImage.run.receiptTotal = c.total;
    Compose();
    EXPECT_EQ(Pc1(), c.line1);
    EXPECT_EQ(Pc1().size(), 20u);
  }
}

TEST_F(Display, StatusLineTwoContext) {
  RunState& run = gImage.run;
  Compose();
  EXPECT_EQ(Pc2(), "BESTELLUNG ENDE     ");

  *ProgrammingBytes(prog::kDataPresent) = 0;
  Compose();
  EXPECT_EQ(Pc2(), "ALLES GEL\xD6SCHT      ");

  // the open receipt: the last article's name, its quantity over 16..19
  const struct {
    const char* name;
    uint8_t quantity;
    const char* line2;
  } articles[] = {
      {"BIER", 3, "BIER               3"},
      {"ABCDEFGHIJKLMNOPQRST", 7, "ABCDEFGHIJKLMNOP   7"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", 255, "ABCDEFGHIJKLMNOP 255"},
  };
  for (const auto& c : articles) {
    Article(4, c.name, 100);
    ArticleBytes(4)[art::kQuantity] = c.quantity;
    run.lastArticle = 4;
    run.itemCount = c.quantity;
    Compose();
    EXPECT_EQ(Pc2(), c.line2);
  }

  // change before the receipt, converted from the currency it was typed in
  StoreU32(gImage.working.exchangeRate.data(), 20000);
  run.changeAmount = 375;
  run.changeDivisor = 20000;
  Compose();
  EXPECT_EQ(Pc2(),
            "ZUR\xDC"
            "CK          7.50");

  // a just recognised operator comes first and clears the change
  SetDeviceText(OperatorBytes(3) + op::kName, op::kNameSize, "ANNA");
  SaveArea(Area::OperatorRecord, 3);
  SetCurrentOperatorNumber(3);
  run.keyShown = 1;
  Compose();
  EXPECT_EQ(Pc2(), "ANNA                ");
  EXPECT_EQ(run.keyShown, 0);
  EXPECT_EQ(run.changeAmount, 0u);
  Compose();
  EXPECT_EQ(Pc2(), "ABCDEFGHIJKLMNOP 255");
}

TEST_F(Display, WaitingForAnOperatorKeyAndTestOrders) {
  RunState& run = gImage.run;
  run.waitingForKey = 1;
  Compose();
  EXPECT_EQ(Pc1(), "DRUCKER GESPERRT    ");
  EXPECT_EQ(Pc2(), "SCHL\xDCSSEL STECKEN   ");

  // outside the idle mode the status display is the usual one
  run.mode = kModeNumberEntry;
  Compose();
  EXPECT_EQ(Pc1(), "1 EUR           0.00");

  run.mode = kModeIdle;
  run.testOrder = 1;
  Compose();
  EXPECT_EQ(Pc1(), "GESAMTDATEN         ");
  EXPECT_EQ(Pc2(), "TESTBESTELLUNG      ");
  run.operatorMode = 1;
  Compose();
  EXPECT_EQ(Pc1(), "BEDIENERDATEN       ");
  run.testOrder = 2;
  Compose();
  EXPECT_EQ(Pc1(), "GESAMTDATEN         ");
}

TEST_F(Display, GoodsValueCalculator) {
  RunState& run = gImage.run;
  run.calculatorMode = 1;
  Compose();
  EXPECT_EQ(Pc2(), "WARENWERTRECHNER    ");

  Article(0, "ABCDEFGHIJKLMNOPQRST", 250);
  Article(1, "LEERGUT PFAND", 100);
  ArticleBytes(1)[art::kFlags] = art::kFlagDeposit;
  Article(2, "COLA", 200);
  ArticleBytes(2)[art::kHasCombination] = 1;
  WriteTripleU16(CombinationPriceBytes(2), 50);
  run.calculatorQuantity[0] = 12;
  run.calculatorQuantity[1] = 5;  // deposit: not counted
  run.calculatorQuantity[2] = 2;
  run.calculatorLastArticle = 0;
  Compose();
  EXPECT_EQ(Pc1(), "1 EUR          35.00");
  EXPECT_EQ(Pc2(), "ABCDEFGHIJKLMN    12");
}

TEST_F(Display, TextEntryShowsTheLastTwentyCharacters) {
  RunState& run = gImage.run;
  run.textStart = 0;
  run.entryLimit = 27;
  run.lettersAllowed = 1;
  ResetTextCursor();
  const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const struct {
    std::size_t count;
    const char* line2;
  } steps[] = {
      {1, "A                   "},  {19, "ABCDEFGHIJKLMNOPQRS "}, {20, "ABCDEFGHIJKLMNOPQRST"},
      {21, "BCDEFGHIJKLMNOPQRSTU"}, {25, "FGHIJKLMNOPQRSTUVWXY"},
  };
  std::size_t done = 0;
  for (const auto& step : steps) {
    for (; done < step.count; ++done) {
      run.key = static_cast<uint8_t>(typed[done]);
      TextEntry();
    }
    RefreshDisplay();
    EXPECT_EQ(Pc2(), step.line2) << step.count << " characters";
  }
  EXPECT_EQ(run.windowStart, 5);
  // Storno takes the window back with the text
  run.key = 'k';
  TextEntry();
  RefreshDisplay();
  EXPECT_EQ(Pc2(), "EFGHIJKLMNOPQRSTUVWX");
}

TEST_F(Display, HeldMessagesStayUntilTheHoldEnds) {
  RunState& run = gImage.run;
  SetLine1("SCHL\xF5SSEL NICHT");
  SetLine2("ERKANNT");
  ShowNow();
  EXPECT_EQ(Pc1(), "SCHL\xDCSSEL NICHT     ");
  EXPECT_EQ(Pc2(), "ERKANNT             ");

  Compose();
  Compose();
  EXPECT_EQ(Pc1(), "SCHL\xDCSSEL NICHT     ");

  run.messageHold = 0;  // the next key
  RefreshDisplay();
  EXPECT_EQ(Pc1(), "1 EUR           0.00");

  // a macro key skips one refresh
  run.macroHold = 1;
  run.receiptTotal = 50;
  Compose();
  EXPECT_EQ(Pc1(), "1 EUR           0.00");
  EXPECT_EQ(run.macroHold, 0);
  RefreshDisplay();
  EXPECT_EQ(Pc1(), "1 EUR           0.50");
}

TEST_F(Display, TogglingTheDisplayCurrency) {
  RunState& run = gImage.run;
  StoreU32(gImage.working.exchangeRate.data(), 20000);
  run.mode = kModeNumberEntry;
  run.articleOfKey = 3;
  ToggleDisplayCurrency();
  EXPECT_EQ(run.displayDivisor, 20000u);
  EXPECT_EQ(Text(run.displayCurrencyName), "CHF");
  EXPECT_EQ(run.mode, kModeIdle);
  EXPECT_EQ(run.articleOfKey, prog::kNoArticle);
  EXPECT_EQ(run.displayPending, 1);
  ToggleDisplayCurrency();
  EXPECT_EQ(run.displayDivisor, 10000u);
  EXPECT_EQ(Text(run.displayCurrencyName), "EUR");
}

}  // namespace
}  // namespace ferli
