// SPDX-License-Identifier: GPL-3.0-or-later
// The register's printed lists, line by line, for a small programmed register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

using Lines = std::vector<std::string>;

// All three are 27 characters, the full width of a printed line, and are compared whole, so a list
// that prints one character more or less fails.
const std::string kTear(27, '~');
const std::string kBlank(27, ' ');
const std::string kDashes(27, '-');

// Beer with a deposit combination on key A, a sausage on key B, one
// privileged operator with key 3.
class ReportsTest : public ::testing::Test {
 protected:
  // The sausage's name fills the 27 columns exactly, so each list shows how far it cuts a name:
  // "BRATWURST MIT SENF" beside a price, "BRATWURST MIT SENF UND " in the open receipt, the whole
  // name in the programmed data. The missing prices let the tests see the fallback to level 1.
  // FinishProgramming must follow the last Program call.
  void SetUp() override {
    ProgramArticle(0, {.key = 0,
                       .name = "BIER",
                       .prices = {250, 300, kNoPrice},
                       .counter = 1,
                       .combination = "PFAND",
                       .combinationPrice = 100});
    ProgramArticle(1, {.key = 1,
                       .name = "BRATWURST MIT SENF UND BROT",
                       .prices = {350, kNoPrice, kNoPrice},
                       .counter = 2,
                       .mode = PrintMode::Collective});
    ProgramOperator(0, {.keyNumber = 3, .name = "ANNA", .priceLevel = 0, .mode = 2, .privilege = 1});
    FinishProgramming();
  }

  // Returns the lines from the first match on, that line included. Without a match the result is
  // empty, so a missing heading shows up as a failed comparison.
  static Lines After(const Lines& printed, const std::string& first) {
    for (std::size_t i = 0; i < printed.size(); ++i) {
      if (printed[i] == first) return Lines(printed.begin() + static_cast<std::ptrdiff_t>(i), printed.end());
    }
    return {};
  }

  Scenario scenario;
};

TEST_F(ReportsTest, InfoAfterAReceiptListsItThenTheFunctionOverview) {
  scenario.Keys("{K3}AAbBe");
  const ScenarioResult list = scenario.Keys("{K3}i");
  // The amounts are prices for one piece: two beers at level 2 print 3.00, not 6.00. The sausage
  // has no price at level 2 and prints its level 1 price, 3.50.
  EXPECT_EQ(list.printed, (Lines{kTear, "BEDIENUNG 3", "PREIS 2", "DRUCKLISTE", kBlank, "2 BIER                 3.00",
                                 "2 PFAND                1.00", "1 BRATWURST MIT SENF   3.50", kTear}));
  const ScenarioResult second = scenario.Keys("i");
  // An assertion rather than an expectation, because front() on an empty vector is undefined.
  ASSERT_FALSE(second.printed.empty());
  EXPECT_EQ(second.printed.front(), "DIE FKT. STARTEN SIE MIT:");
}

TEST_F(ReportsTest, InfoDuringAReceiptListsTheOpenReceiptWithWhatWasSold) {
  scenario.Keys("{K3}AAe");
  const ScenarioResult list = scenario.Keys("{K3}ABi");
  // VERBRAUCHT counts closed receipts only: the first receipt sold two beers, and the one on the
  // open receipt does not make it 3.
  EXPECT_EQ(list.printed, (Lines{"BESTELLUNG", "1   BIER                   ", "       VERBRAUCHT 2    ",
                                 "1   BRATWURST MIT SENF UND ", "       VERBRAUCHT 0    "}));
}

TEST_F(ReportsTest, AutomaticListFollowsEveryReceipt) {
  SetAutoPrintListSetting(true);
  const ScenarioResult receipt = scenario.Keys("{K3}Be");
  // Compared from the heading on, so whatever the receipt prints ahead of its list does not matter
  // here.
  EXPECT_EQ(After(receipt.printed, "DRUCKLISTE"),
            (Lines{"DRUCKLISTE", kBlank, "1 BRATWURST MIT SENF   3.50", kTear, kTear}));
}

TEST_F(ReportsTest, ProgrammedDataListsSettingsArticlesByCounterAndOperators) {
  // The rate carries four decimals, so 10500 prints as 1.0500; the commission carries two, so 1250
  // prints as 12.50 %.
  SetExchangeRate(10500);
  SetCommission(1250);
  const ScenarioResult data = scenario.Keys("l109e");
  // A level without its own price stays blank here instead of repeating level 1. In the operator's
  // line, level 0 prints as 1, mode 2 as S and privilege 1 as J.
  const Lines expected = {kTear,
                          "18.12.2026        12:00:00",
                          Pc("DATEN GER\xE1T 12345"),
                          "EUR   EUR   1.0500",
                          "PROVISION 12.50 %",
                          " LISTE   GRATIS SUMME TURBO",
                          "   0        1     1     0  ",
                          kBlank,
                          "PREIS 1: PREISSTUFE 1",
                          "PREIS 2: PREISSTUFE 2",
                          kBlank,
                          "THEKE 1",
                          "BIER",
                          " PRS 1  PRS 2  PRS 3",
                          "  2.50   3.00        ",
                          kBlank,
                          "PFAND                  1.00",
                          "ARTIKELDRUCK KOMBIDRUCK",
                          "    E           E",
                          kDashes,
                          kBlank,
                          "THEKE 2",
                          "BRATWURST MIT SENF UND BROT",
                          " PRS 1  PRS 2  PRS 3",
                          "  3.50               ",
                          "ARTIKELDRUCK KOMBIDRUCK",
                          "    S           K",
                          kDashes,
                          kBlank,
                          "BEDIENER",
                          kBlank,
                          "ANNA",
                          "NR. PREIS DRUCK PRIVILEG",
                          " 3    1     S       J",
                          kTear};
  EXPECT_EQ(data.printed, expected);
}

TEST_F(ReportsTest, KeyLabelsStandInPanelOrderWithTheShiftKeyFifteenth) {
  // Key 24 takes the fifteenth place, ahead of the keys that follow B by number. The two articles
  // from SetUp stay programmed.
  ProgramArticle(2, {.key = 24, .name = "LIMONADE GROSS", .prices = {300, kNoPrice, kNoPrice}});
  FinishProgramming();
  const ScenarioResult labels = scenario.Keys("l110e");
  Lines names;
  for (const std::string& line : labels.printed) {
    // Drops blank lines and separators, which leaves the names in order together with the tear and
    // dash lines that bound each strip.
    if (line != kBlank && line != std::string(20, ' ') + "I") names.push_back(line);
  }
  Lines expected = {kTear, "     BIER ", "BRATWURST MIT SENF UND BROT"};
  expected.push_back("    LIMONADE GROSS ");  // the shift key closes the first strip
  // The second strip holds no article; its only text is ENTER, which the last key shows while no
  // article lies on it.
  expected.insert(expected.end(), {kDashes, kTear, "    ENTER ", kDashes});
  EXPECT_EQ(names, expected);
  // Fifteen labels a strip: fourteen separators "I" between them.
  std::size_t separators = 0;
  for (const std::string& line : labels.printed) separators += line == std::string(20, ' ') + "I" ? 1u : 0u;
  // Two strips with fourteen separators each: 2 x 14 = 28.
  EXPECT_EQ(separators, 28u);
}

TEST_F(ReportsTest, OperatorListSkipsOperatorsWithoutKey) {
  // Overwrites operator 0 from SetUp. Key number 255 means no key, so only the heading remains
  // although the record still has a name.
  ProgramOperator(0, {.keyNumber = 255, .name = "ANNA"});
  FinishProgramming();
  RequestPrintJob(41);
  const ScenarioResult list = scenario.Keys("{T1}");
  EXPECT_EQ(list.printed, (Lines{kBlank, "BEDIENER", kTear}));
}

TEST_F(ReportsTest, CalculatorCountsGoodsAndDepositsAndPrintsTheValue) {
  SetCommission(1000);
  // Reset leaves the register waiting for an operator key; the key comes
  // back after the calculator was switched on.
  const ScenarioResult started = scenario.Keys("l128e{K3}");
  EXPECT_EQ(started.line2, "WARENWERTRECHNER    ");
  const ScenarioResult counted = scenario.Keys("3A");
  // Three beers at 2.50 make 7.50. Their deposit, 3 x 1.00, is left out of this figure and appears
  // only in the printed result.
  EXPECT_EQ(counted.line1, "1 EUR           7.50");
  const ScenarioResult result = scenario.Keys("e");
  // The commission is taken from the goods alone: 10 % of 7.50 is 0.75, which leaves 6.75. The
  // deposit value of 3.00 stands apart from both.
  const Lines expected = {"WARENWERTRECHNER",
                          "BEDIENER 3",
                          "PREISSTUFE 1",
                          kBlank,
                          "BIER",
                          "    3     7.50",
                          "PFAND",
                          "    3     3.00",
                          kBlank,
                          "WARENWERT              7.50",
                          "10.00% PROVISION       0.75",
                          "WAREN - PROVISION      6.75",
                          "PFANDWERT              3.00",
                          kTear};
  EXPECT_EQ(result.printed, expected);
}

TEST(CommissionTest, RoundsHalfUpAndSplitsProductsBeyond32Bits) {
  struct Case {
    uint32_t amount;
    // In hundredths of a percent: 1250 is 12.50 %, 10000 is 100 %.
    uint16_t commission;
    uint32_t expected;
  };
  // In the row with 1000000000 the product with 1250 exceeds 32 bits, so the amount is split into
  // pieces of 4294967295 / 1250 = 3435973 cents. Each yields 429496.625, rounded to 429497; 291 of
  // them give 124983627. The remaining 131857 cents add 16482, for a total of 125000109, where a
  // single rounding would give 125000000. Computing in 64 bits would therefore break this row.
  const Case cases[] = {
      {750, 1000, 75},                    // 10 % of 7.50
      {5, 1000, 1},                       // 0.5 cent rounds up
      {4, 1000, 0},                       // 0.4 cent rounds down
      {4294967295u, 10000, 4294967295u},  // 100 %: pieces that each fit
      // Each piece is rounded by itself, as the register does: 291 pieces of
      // 3435973 cents each round 0.375 cent up.
      {1000000000u, 1250, 125000109u},
      {123, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommissionOf(c.amount, c.commission), c.expected) << c.amount << " " << c.commission;
  }
}

}  // namespace
}  // namespace ferli::test
