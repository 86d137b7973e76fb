// SPDX-License-Identifier: GPL-3.0-or-later
// The register's keys in the idle mode and in number entry, run as the
// console register runs them: keys in, display lines and printed lines out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "display_case.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

bool Printed(const ScenarioResult& r, const std::string& text) {
  return std::any_of(r.printed.begin(), r.printed.end(),
                     [&](const std::string& line) { return line.find(Pc(text)) != std::string::npos; });
}

constexpr const char* kIdle1 = "1 EUR           0.00";
constexpr const char* kIdle2 = "BESTELLUNG ENDE     ";
constexpr const char* kBlank = "                    ";
constexpr const char* kPrompt = "GEHEIMZAHL:    -----";
constexpr const char* kInternal = "INTERNE FUNKTION    ";
constexpr const char* kPinWrong = "PIN FALSCH          ";

// ---- a cleared register ------------------------------------------------------

class ClearedRegister : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ClearedRegister, ShowsAfterKeys) {
  const DisplayCase& c = GetParam();
  ExpectDisplay(RunKeys(c.keys), c);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    IdleAndNumberEntry, ClearedRegister,
    ::testing::Values(
        DisplayCase{"", kIdle1, kIdle2},
        DisplayCase{"1", kIdle1, "EINGABE      1      "},
        DisplayCase{".", kIdle1, "EINGABE      .00    "},
        DisplayCase{"12.5", kIdle1, "EINGABE      12.50  "},
        // an unfinished entry is dropped 5 seconds after its last key, and
        // the next digit starts a fresh one
        DisplayCase{"1{T 4}", kIdle1, "EINGABE      1      "},
        DisplayCase{"1{T 5}", kIdle1, kIdle2},
        DisplayCase{"1{T 3}2{T 4}", kIdle1, "EINGABE      12     "},
        DisplayCase{"1{T 6}2", kIdle1, "EINGABE      2      "},
        // Storno clears the typed number, a second Storno leaves the entry
        DisplayCase{"1kk", kIdle1, kIdle2},
        DisplayCase{"1kk2", kIdle1, "EINGABE      2      "},
        // Storno with no receipt, Reset, Enter and the bar with nothing open
        DisplayCase{"k", kIdle1, kIdle2},
        DisplayCase{"l", kIdle1, kIdle2},
        DisplayCase{"e", kIdle1, kIdle2},
        DisplayCase{"^", kIdle1, kIdle2},
        // a price level nobody uses, and the second currency without a rate
        DisplayCase{"b", kIdle1, kIdle2},
        DisplayCase{"d", kIdle1, kIdle2}),
    DisplayCaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CatchAllFunction, ClearedRegister,
    ::testing::Values(
        DisplayCase{"l103e", kInternal, kPrompt},
        DisplayCase{"l5e", kInternal, kPrompt},
        DisplayCase{"l999999e", kInternal, kPrompt},  // 16959 after wrapping: not in the menu either
        DisplayCase{"l103e12", kInternal, "GEHEIMZAHL:    XX---"},
        DisplayCase{"l103e123456", kInternal, "GEHEIMZAHL:    XXXXX"},
        DisplayCase{"l103e12k", kInternal, "GEHEIMZAHL:    X----"},
        // the bar without an article is Enter, in number and PIN entry too
        DisplayCase{"l103^", kInternal, kPrompt},
        DisplayCase{"l103^12345^", kPinWrong, kBlank},
        // no code opens it, not even the service code; "00000" neither
        DisplayCase{"l103e12345e", kPinWrong, kBlank},
        DisplayCase{"l103e80357e", kPinWrong, kBlank},
        DisplayCase{"l103e00000e", kPinWrong, kBlank},
        // 0 and 131 are not in the menu either
        DisplayCase{"l0e80357e", kPinWrong, kBlank},
        DisplayCase{"l131e80357e", kPinWrong, kBlank},
        // the message stays through later cycles until the next key
        DisplayCase{"l103e12345e{T 3}", kPinWrong, kBlank},
        DisplayCase{"l103e12345e{T 3}{T 8}", kPinWrong, kBlank},
        DisplayCase{"l103e12345e{T 3}1", kIdle1, "EINGABE      1      "},
        DisplayCase{"l103e12345ek", kIdle1, kIdle2},
        // an unfinished code or Storno on an empty prompt: back to idle
        DisplayCase{"l103ek", kIdle1, kIdle2},
        DisplayCase{"l103e12e", kIdle1, kIdle2},
        DisplayCase{"l103e12kkk", kIdle1, kIdle2},
        DisplayCase{"l103e12l", kIdle1, kIdle2},
        DisplayCase{"l103e1{T 10}", kInternal, "GEHEIMZAHL:    X----"}),
    DisplayCaseName);
// clang-format on

TEST(OperatorKeys, AnUnknownKeyIsNotRecognisedAndTheOperatorStays) {
  Scenario s;
  const ScenarioResult r = s.Keys("{K 5}");
  EXPECT_EQ(r.line1, Pc("SCHL\xF5SSEL NICHT     "));
  EXPECT_EQ(r.line2, Pc("ERKANNT             "));
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
  // held through the cycles, gone with the next key
  EXPECT_EQ(s.Keys("{T 2}").line2, Pc("ERKANNT             "));
  EXPECT_EQ(s.Keys("l").line2, kIdle2);
}

// ---- selling ------------------------------------------------------------------

// Articles on the keys A to D and on the bar, two operators where a test
// asks for them.
class Selling : public ::testing::Test {
 protected:
  Selling() {
    ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {250, 300, kNoPrice}});
    ProgramArticle(1, {.key = 1, .name = "WEIN", .prices = {1250, kNoPrice, kNoPrice}, .counter = 2});
    ProgramArticle(2, {.key = 2,
                       .name = "COLA",
                       .prices = {250, kNoPrice, kNoPrice},
                       .combination = "PFAND",
                       .combinationPrice = 100});
    ProgramArticle(3, {.key = 3, .name = "SCHUBLADE", .prices = {0, kNoPrice, kNoPrice}});
    ProgramArticle(4, {.key = 29, .name = "WASSER", .prices = {150, kNoPrice, kNoPrice}});
    SetDeviceText(CurrencyName(1), prog::kCurrencyNameSize, "CHF");
    FinishProgramming();
  }

  void WithOperators() {
    ProgramOperator(0, {.keyNumber = 3, .name = "ANNA"});
    ProgramOperator(1, {.keyNumber = 1, .name = "BERND", .priceLevel = 1, .privilege = 1});
    FinishProgramming();
  }

  void WithExchangeRate(uint32_t rate) {
    SetExchangeRate(rate);
    SaveArea(Area::ExchangeRate);
  }

  ScenarioResult Keys(const std::string& keys) { return s_.Keys(keys); }
  static unsigned QuantityOf(unsigned a) { return ArticleBytes(a)[art::kQuantity]; }

  Scenario s_;
};

struct SaleCase {
  const char* keys;
  const char* line1;
  const char* line2;
  unsigned beer;  // units of BIER in the open receipt
};

void PrintTo(const SaleCase& c, std::ostream* os) { *os << "keys \"" << c.keys << "\""; }

class Sales : public Selling, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(Sales, ReceiptAndDisplay) {
  const SaleCase& c = GetParam();
  ExpectDisplay(Keys(c.keys), {c.keys, c.line1, c.line2});
  EXPECT_EQ(QuantityOf(0), c.beer) << c.keys;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Quantities, Sales,
    ::testing::Values(
        SaleCase{"A", "1 EUR           2.50", "BIER               1", 1},
        SaleCase{"AAA", "1 EUR           7.50", "BIER               3", 3},
        // a typed number sets the quantity: it does not add
        SaleCase{"3A", "1 EUR           7.50", "BIER               3", 3},
        SaleCase{"A3A", "1 EUR           7.50", "BIER               3", 3},
        SaleCase{"3A1A", "1 EUR           2.50", "BIER               1", 1},
        SaleCase{"3A0A", "1 EUR           0.00", kIdle2, 0},
        // a number above 255 is ignored: one unit as usual
        SaleCase{"300A", "1 EUR           2.50", "BIER               1", 1},
        SaleCase{"A300A", "1 EUR           5.00", "BIER               2", 2},
        SaleCase{"255A", "1 EUR         637.50", "BIER             255", 255},
        SaleCase{"255AA", "1 EUR         637.50", "BIER             255", 255},
        // Storno removes one unit, none when the article is not in the receipt
        SaleCase{"AAkA", "1 EUR           2.50", "BIER               1", 1},
        SaleCase{"Bk", "1 EUR          12.50", "STORNO              ", 0},
        SaleCase{"BkA", "1 EUR          12.50", "BIER               0", 0},
        SaleCase{"BkkA", "1 EUR          15.00", "BIER               1", 1},
        // a combination with deposit, and a drawer article that books nothing
        SaleCase{"CCC", "1 EUR          10.50", "COLA               3", 0},
        SaleCase{"AD", "1 EUR           2.50", "BIER               1", 1},
        // ... and takes the typed quantity and the Storno meant for it along
        SaleCase{"3DA", "1 EUR           2.50", "BIER               1", 1},
        SaleCase{"AkDA", "1 EUR           5.00", "BIER               2", 2},
        // the bar key carries an article here
        SaleCase{"^^", "1 EUR           3.00", "WASSER             2", 0},
        // price levels: only a level with prices of its own, re-pricing the receipt
        SaleCase{"AAb", "2 EUR           6.00", "PREISSTUFE 2        ", 2},
        SaleCase{"AAbA", "2 EUR           9.00", "BIER               3", 3},
        SaleCase{"AAba", "1 EUR           5.00", "PREISSTUFE 1        ", 2},
        SaleCase{"AAc", "1 EUR           5.00", "BIER               2", 2},
        // "Preis 2" lasts for the open receipt only
        SaleCase{"AbAe", "1 EUR           6.00", kIdle2, 0}),
    [](const auto& row) { return KeysName(row.param.keys); });
// clang-format on

TEST_F(Selling, EnterAndTheBarPrintTheReceipt) {
  for (const char* keys : {"Ae", "A{P 13}"}) {
    const ScenarioResult r = Keys(keys);
    EXPECT_TRUE(Printed(r, "BIER")) << keys;
    EXPECT_EQ(QuantityOf(0), 0u) << keys;
    // the total stays shown after the receipt until the next booking
    EXPECT_EQ(r.line1, Pc("1 EUR           2.50")) << keys;
  }
  // without an article on it the bar is Enter
  PutArticleOnKey(29, prog::kNoArticle);
  const ScenarioResult r = Keys("AA^");
  EXPECT_TRUE(Printed(r, "BIER"));
  EXPECT_EQ(QuantityOf(0), 0u);
}

TEST_F(Selling, ChangeAfterTendering) {
  const DisplayCase cases[] = {
      {"B20e", "1 EUR          12.50",
       "ZUR\xF5"
       "CK          7.50"},
      // Storno with no receipt only clears the change
      {"k", "1 EUR          12.50", kIdle2},
      {"B12.5e", "1 EUR          12.50", kIdle2},
      {"B10e", "1 EUR          12.50", "ZU WENIG            "},
      // too little: a digit types the amount again, Storno or Enter go back
      {"2", "1 EUR          12.50", "EINGABE      2      "},
      {"0e", "1 EUR          12.50",
       "ZUR\xF5"
       "CK          7.50"},
      {"lB10ek", "1 EUR          12.50", "WEIN               1"},
      {"e", "1 EUR          12.50", kIdle2},
  };
  for (const DisplayCase& c : cases) {
    const ScenarioResult r = Keys(c.keys);
    ExpectDisplay(r, c);
  }
}

TEST_F(Selling, TenderingAfterAHeldMessageUsesTheReceiptTotal) {
  // The unknown key's message still stands on line 1 while the amount is typed.
  const DisplayCase c = {"B{K 99}20e", "1 EUR          12.50",
                         "ZUR\xF5"
                         "CK          7.50"};
  ExpectDisplay(Keys(c.keys), c);
}

TEST_F(Selling, TenderingPrintsTheReceiptOnlyWhenTheAmountIsEnough) {
  EXPECT_FALSE(Printed(Keys("B10e"), "WEIN"));
  EXPECT_EQ(QuantityOf(1), 1u);
  // an article key while "ZU WENIG" is shown sells nothing, and the amount
  // typed after it is still the tendered amount
  ExpectDisplay(Keys("A2"), {"A2", "1 EUR          12.50", "EINGABE      2      "});
  const ScenarioResult paid = Keys("0e");
  EXPECT_EQ(paid.line2, Pc("ZUR\xF5"
                           "CK          7.50"));
  EXPECT_TRUE(Printed(paid, "WEIN"));
  EXPECT_FALSE(Printed(paid, "BIER"));
  EXPECT_EQ(QuantityOf(1), 0u);
}

TEST_F(Selling, InfoPrintsTheReceiptListOnceThereIsAReceipt) {
  const struct {
    const char* keys;
    bool overview;  // the function overview, else the receipt list
  } cases[] = {{"i", true}, {"Ai", false}, {"ei", false}, {"li", true}, {"A{P 0x3C00}", false}};
  for (const auto& c : cases) {
    const ScenarioResult r = Keys(c.keys);
    EXPECT_EQ(Printed(r, "DIE FKT. STARTEN SIE MIT:"), c.overview) << c.keys;
    EXPECT_EQ(r.printed.empty(), false) << c.keys;
  }
}

TEST_F(Selling, FreeReceipts) {
  // printed at once for the free operator; the operator before comes back
  const ScenarioResult r = Keys("AAf");
  EXPECT_TRUE(Printed(r, "GRATIS"));
  EXPECT_EQ(QuantityOf(0), 0u);
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
  // nothing open, or free receipts not allowed: "Frei" does nothing
  EXPECT_TRUE(Keys("f").printed.empty());
  SetFreeReceiptsSetting(false);
  EXPECT_TRUE(Keys("Af").printed.empty());
  EXPECT_EQ(QuantityOf(0), 1u);
}

TEST_F(Selling, FreeReceiptsNeedThePrivilege) {
  WithOperators();
  EXPECT_TRUE(Keys("{K 3}Af").printed.empty());
  EXPECT_EQ(CurrentOperatorNumber(), 0u);
  EXPECT_TRUE(Printed(Keys("{K 1}Af"), "GRATIS"));
  EXPECT_EQ(CurrentOperatorNumber(), 1u);
}

TEST_F(Selling, SecondCurrency) {
  WithExchangeRate(20000);
  const DisplayCase cases[] = {
      {"B", "1 EUR          12.50", "WEIN               1"},
      {"d", "1 CHF           6.25", "WEIN               1"},
      {"d", "1 EUR          12.50", "WEIN               1"},
      // paid in the second currency: the change shows in the base currency
      {"d10e", "1 EUR          12.50",
       "ZUR\xF5"
       "CK          7.50"},
      // the next receipt starts in the base currency
      {"Bd", "1 CHF           6.25", "WEIN               1"},
      {"e", "1 EUR          12.50", kIdle2},
  };
  for (const DisplayCase& c : cases) ExpectDisplay(Keys(c.keys), c);
}

TEST_F(Selling, AnAmountTurnedIntoTheSecondCurrency) {
  WithExchangeRate(20000);
  // "Preis 4" in number entry: the typed amount is the change, in the
  // currency shown when it was typed, and the display switches over.
  ExpectDisplay(Keys("B20d"), {"B20d", "1 CHF           6.25",
                               "ZUR\xF5"
                               "CK         10.00"});
  EXPECT_EQ(gImage.run.mode, kModeIdle);
}

TEST_F(Selling, OperatorKeys) {
  WithOperators();
  const DisplayCase cases[] = {
      // waiting for a key: nothing is sold
      {"", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "},
      {"A", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "},
      {"{T 3}", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "},
      // the key of ANNA: her name, then selling
      {"{K 3}", kIdle1, "ANNA                "},
      {"A", "1 EUR           2.50", "BIER               1"},
      // a key nobody has: ANNA stays, her receipt too
      {"{K 9}", "SCHL\xF5SSEL NICHT     ", "ERKANNT             "},
      {"A", "1 EUR           5.00", "BIER               2"},
      // without the privilege the price level stays
      {"b", "1 EUR           5.00", "BIER               2"},
      // after the receipt the register waits for a key again
      {"e{T 1}", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "},
      // BERND by his key: his own price level, which he may change
      {"{K 1}", "2 EUR           0.00", "BERND               "},
      {"Aa", "1 EUR           2.50", "PREISSTUFE 1        "},
  };
  for (const DisplayCase& c : cases) ExpectDisplay(Keys(c.keys), c);
  EXPECT_EQ(CurrentOperatorNumber(), 1u);
}

TEST_F(Selling, AnArticleKeyWhileWaitingShowsTheLockAtOnce) {
  WithOperators();
  // an unknown key's message is replaced by the lock message
  Keys("{K 9}");
  const ScenarioResult r = Keys("A");
  EXPECT_EQ(r.line1, Pc("DRUCKER GESPERRT    "));
  EXPECT_EQ(QuantityOf(0), 0u);
  EXPECT_EQ(gImage.run.itemCount, 0u);
}

TEST_F(Selling, AnotherOperatorsKeyDropsTheOpenReceipt) {
  WithOperators();
  Keys("{K 3}AA");
  ExpectDisplay(Keys("{K 1}"), {"{K 1}", "2 EUR           0.00", "BERND               "});
  EXPECT_EQ(QuantityOf(0), 0u);
  // the same operator's key again keeps it
  Keys("A");
  ExpectDisplay(Keys("{K 1}"), {"{K 1}", "2 EUR           3.00", "BERND               "});
  EXPECT_EQ(QuantityOf(0), 1u);
}

TEST_F(Selling, MacroOperatorCodes) {
  WithOperators();
  // "m" is key number 1: BERND, without his name shown
  ExpectDisplay(Keys("m"), {"m", "2 EUR           0.00", kIdle2});
  EXPECT_EQ(CurrentOperatorNumber(), 1u);
  ExpectDisplay(Keys("A"), {"A", "2 EUR           3.00", "BIER               1"});
  // "o" is key number 3: ANNA
  Keys("o");
  EXPECT_EQ(CurrentOperatorNumber(), 0u);
}

TEST_F(Selling, AQuantityTypedWhileLockedIsDropped) {
  WithOperators();
  Keys("3A");
  ExpectDisplay(Keys("mA"), {"mA", "2 EUR           3.00", "BIER               1"});
}

TEST_F(Selling, TheOperatorKeyGraceEndsOnlyWithALongPause) {
  WithOperators();
  ExpectDisplay(Keys("{K 3}{T 30}"), {"{K 3}{T 30}", kIdle1, "ANNA                "});
  // more seconds than the grace at once, as after a suspended PC
  ClockTick(s_.Session().Clock(), s_.Session().Clock() + 6);
  ExpectDisplay(Keys("{T 1}"), {"{T 1}", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "});
}

TEST_F(Selling, AMacroOperatorCodeWithoutSuchAnOperatorChangesNothing) {
  WithOperators();
  ExpectDisplay(Keys("n"), {"n", "DRUCKER GESPERRT    ", "SCHL\xF5SSEL STECKEN   "});
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
  Keys("{K 3}A");
  Keys("n");
  EXPECT_EQ(CurrentOperatorNumber(), 0u);
  EXPECT_EQ(QuantityOf(0), 1u);
}

TEST_F(Selling, MacroOperatorCodesOutsideOperatorModeAreNoKeys) {
  ExpectDisplay(Keys("Am"), {"Am", "1 EUR           2.50", "BIER               1"});
  EXPECT_EQ(CurrentOperatorNumber(), op::kTotalsOperator);
}

TEST_F(Selling, ResetDropsTheReceipt) {
  ExpectDisplay(Keys("AA3l"), {"AA3l", kIdle1, kIdle2});
  EXPECT_EQ(QuantityOf(0), 0u);
  EXPECT_EQ(gImage.run.itemCount, 0u);
}

TEST_F(Selling, AFunctionNumberNeedsAnEmptyTotal) {
  // with a total the number is a tendered amount, not a function
  ExpectDisplay(Keys("A103e"), {"A103e", "1 EUR           2.50",
                                "ZUR\xF5"
                                "CK        100.50"});
  ExpectDisplay(Keys("l103e"), {"l103e", kInternal, kPrompt});
}

}  // namespace
}  // namespace ferli::test
