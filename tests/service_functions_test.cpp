// SPDX-License-Identifier: GPL-3.0-or-later
// The clearing and service functions keyed as a user keys them: test orders
// and the read-out rules of the counter clearings, clearing all data, key
// swapping, data sets and the clock.
#include "service_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "function_dispatcher.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

using Lines = std::vector<std::string>;

// Closes the expected printouts. Whole lists of lines are compared, so the separator must be
// exactly 27 characters wide.
const std::string kTear(27, '~');
// An empty printed line is compared as 27 spaces, not as an empty string.
const std::string kBlank(27, ' ');
// Typed as digits at the PIN prompts. The data set test also reads it back as the number 58293,
// which still fits into 16 bits.
const std::string kPin = "58293";
// The number that functions 142, 146 and 147 ask for in place of the PIN.
const std::string kLandlord = "69305";

// Drops trailing spaces only. Leading spaces stay, so a display text that moved to the right still
// fails its comparison. A line of nothing but spaces becomes empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The menu: BIER has prices at levels 1 and 2, so both levels are in use;
// COLA stands at another counter.
void ProgramMenu() {
  // Key 0 is typed as "A" and key 1 as "B" in the key strings. One unit of each at level 1 makes
  // 350 + 250 = 600, the total that the test order test expects.
  ProgramArticle(0, {.key = 0, .name = "BIER", .prices = {350, 400, kNoPrice}});
  ProgramArticle(1, {.key = 1, .name = "COLA", .prices = {250, kNoPrice, kNoPrice}, .counter = 2});
}

// Two operators with keys 1 and 2; ANNA may give free receipts.
void ProgramOperators() {
  // The operator index and the key number differ by one: a sale under {K1} is counted for operator
  // 0, one under {K2} for operator 1.
  ProgramOperator(0, {.keyNumber = 1, .name = "ANNA", .privilege = 1});
  ProgramOperator(1, {.keyNumber = 2, .name = "BERT"});
}

// Programs first and finishes last. A test that needs a further article calls ProgramMenu itself,
// so that the article is in place before FinishProgramming.
void StartMenu(bool withOperators) {
  ProgramMenu();
  if (withOperators) ProgramOperators();
  FinishProgramming();
}

// Counter entries and operator records as they stand in DeviceMemory.
uint8_t* CounterEntryInMemory(unsigned o, unsigned a, unsigned column) {
  // The table runs by operator, then article, then column. Columns 0 to 2 are price levels 1 to 3.
  // Row 12 holds the totals and row 13 the free units, so Counter(12, 0, 1) is BIER at level 2
  // over all operators.
  return gImage.deviceMemory.data() + mem::kCounterTable + mem::kCountersPerOperator * o +
         mem::kCountersPerArticle * a + mem::kCounterEntrySize * column;
}
uint16_t Counter(unsigned o, unsigned a, unsigned column) { return LoadU16(CounterEntryInMemory(o, a, column)); }
// Puts a reading straight into DeviceMemory without a sale, so a test can build states that keyed
// sales would not give, such as units at a level not in use.
void SetCounter(unsigned o, unsigned a, unsigned column, uint16_t value) {
  WriteTripleU16(CounterEntryInMemory(o, a, column), value);
}
const uint8_t* OperatorRecordInMemory(unsigned o) {
  // Takes the operator index, not the key number: ANNA's record is 0, BERT's is 1.
  return gImage.deviceMemory.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * o;
}
// The report number lies in the system block, so its offset needs the base of that block added.
uint32_t ReportNumber() { return LoadU32(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kReportNumber); }
// One byte per key holds the index of its article, or prog::kNoArticle. Programming offsets are
// used here as DeviceMemory offsets without a base.
uint8_t KeyMapInMemory(unsigned k) { return gImage.deviceMemory[prog::kKeyMap + k]; }
// Reads through ProgrammingBytes, not from DeviceMemory. The two can differ until the area is
// saved, which is why the data set test checks both.
bool DataPresentFlag() { return *ProgrammingBytes(prog::kDataPresent) != 0; }

// Builds the string up to the first NUL, so the heading field must be terminated.
std::string FirstHeadingLine() { return reinterpret_cast<const char*>(ProgrammingBytes(prog::kHeadingLines)); }
void SetFirstHeadingLine(const char* text) {
  SetDeviceText(ProgrammingBytes(prog::kHeadingLines), prog::kTextSize, text);
}

// --- PendingLevels --------------------------------------------------------

struct CounterSet {
  // One counter entry that a case fills before the call; the three numbers are passed on to
  // SetCounter.
  unsigned o, a, column;
};
struct PendingCase {
  const char* name;
  unsigned operatorNumber;
  std::vector<CounterSet> counters;
  // One bit per level: 0x01 is level 1, 0x02 level 2 and 0x08 the free units. Sales at level 1
  // together with free units therefore give 0x09.
  uint8_t levels;
  // Key number of the operator with pending levels, or 255 where nothing is pending or the totals
  // are asked for.
  uint8_t keyNumber;
};

// ANNA (key 1) sells at level 1 only; BERT (key 2) has the privilege and
// level 2 as his own. Level 3 is not in use.
TEST(PendingLevels, FollowLevelsInUseAndWhatTheOperatorMaySell) {
  // The same entry can count or not, depending on who is asked. Units in row 13 give 0x08 for the
  // totals but 0x00 for operator 0, and level 2 is pending for BERT but not for ANNA.
  const std::vector<PendingCase> cases = {
      {"own level", 0, {{0, 0, 0}}, 0x01, 1},
      {"level the operator may not sell", 0, {{0, 0, 1}}, 0x00, 255},
      {"privileged operator at two levels", 1, {{1, 1, 0}, {1, 0, 1}}, 0x03, 2},
      {"level not in use", 1, {{1, 0, 2}}, 0x00, 255},
      {"free units belong to the totals", 12, {{13, 0, 0}}, 0x08, 255},
      {"totals with sales and free units", 12, {{12, 0, 0}, {13, 1, 0}}, 0x09, 255},
      {"free units are no operator's", 0, {{13, 0, 0}}, 0x00, 255},
      {"operator without key", 2, {{2, 0, 0}}, 0x00, 255},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    ProgramMenu();
    // Price levels count from 0 here, so priceLevel 0 is level 1. Without the privilege it is the
    // one level whose counters may make ANNA pending.
    ProgramOperator(0, {.keyNumber = 1, .priceLevel = 0});
    ProgramOperator(1, {.keyNumber = 2, .priceLevel = 1, .privilege = 1});
    FinishProgramming();
    // The counters are filled after programming is finished. Any value other than zero would do,
    // as the result tells levels and not amounts.
    for (const CounterSet& set : c.counters) SetCounter(set.o, set.a, set.column, 4);
    // No case expects 0, so an output that PendingLevels leaves unwritten fails the check, also
    // where the expected value is 255.
    uint8_t keyNumber = 0;
    EXPECT_EQ(PendingLevels(c.operatorNumber, keyNumber), c.levels);
    EXPECT_EQ(keyNumber, c.keyNumber);
  }
}

// --- 118 ------------------------------------------------------------------

struct TestOrderCase {
  const char* name;
  bool withOperators;
  std::string openKeys;
  std::string statusLine1;  // while the test order is open
  std::string heading;      // first printed line
  // Whose counters the test order stands for: 12 for the totals, otherwise the operator index.
  // ANNA is 0 here although her heading prints key number 1.
  uint8_t testOperator;
};

TEST(TestOrder, HoldsEveryActiveArticleAndPrintsWithoutBooking) {
  // The third case has operator keys but identifies nobody, so the PIN has to be typed before the
  // order opens, and it then stands for the totals.
  const std::vector<TestOrderCase> cases = {
      {"no operator keys", false, "l118e", "GESAMTDATEN", "GESAMTDATEN", 12},
      {"operator identified", true, "l{K1}118e", "BEDIENERDATEN", "BEDIENER 1", 0},
      {"waiting for a key: the totals with the PIN", true, "l118e" + kPin + "e", "GESAMTDATEN", "GESAMTDATEN", 12},
  };
  for (const TestOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    StartMenu(c.withOperators);
    // Two BIER are really sold first, so that the totals hold a reading that a wrongly booked test
    // order would change.
    s.Keys(c.withOperators ? "{K1}AAe" : "AAe");

    // The order is left open here, which lets the display and the receipt be checked before Enter
    // closes and prints it.
    const ScenarioResult open = s.Keys(c.openKeys);
    EXPECT_EQ(Trimmed(open.line1), c.statusLine1);
    EXPECT_EQ(Trimmed(open.line2), "TESTBESTELLUNG");
    // One unit of each active article, BIER and COLA, whatever was sold before. Their level 1
    // prices give 350 + 250 = 600.
    EXPECT_EQ(gImage.run.itemCount, 2);
    EXPECT_EQ(ArticleBytes(0)[art::kQuantity], 1);
    EXPECT_EQ(gImage.run.receiptTotal, 600u);

    const ScenarioResult printed = s.Keys("e");
    // Stops the test if fewer than two lines came out, because the next two checks index into the
    // list.
    ASSERT_GE(printed.printed.size(), 2u);
    EXPECT_EQ(printed.printed[0], c.heading);
    EXPECT_EQ(printed.printed[1], "TESTBESTELLUNG PREIS 1");
    // The 2 comes from the sale "AAe". Had the test order been booked, the reading would be 3.
    EXPECT_EQ(Counter(12, 0, 0), 2) << "a test order books nothing";
    EXPECT_EQ(gImage.run.testOrder, 0);
    // Operator and levels outlive the closed order. They are what the clearing functions later
    // compare with the levels that have sales.
    EXPECT_EQ(gImage.run.testOperator, c.testOperator);
    EXPECT_EQ(gImage.run.testLevels, 0x01);
  }
}

TEST(TestOrder, WhileWaitingForAKeyAsksForThePin) {
  Scenario s;
  StartMenu(true);
  // Operator keys are programmed but none is identified, so the function cannot tell whose test
  // order is wanted and asks for the PIN.
  const ScenarioResult prompt = s.Keys("l118e");
  EXPECT_EQ(Trimmed(prompt.line1), "TESTBESTELLUNG");
  // Compared untrimmed, so the position of the five places for the digits is checked too.
  EXPECT_EQ(prompt.line2, "GEHEIMZAHL:    -----");
  // 2 marks a test order that still waits for the PIN, in contrast to 0 for none.
  EXPECT_EQ(gImage.run.testOrder, 2);

  // A wrong PIN ends the test order.
  const ScenarioResult wrong = s.Keys("11111e");
  // The wrong number has as many digits as the right one, so it is refused for its value and not
  // for its length.
  EXPECT_EQ(Trimmed(wrong.line1), "PIN FALSCH");
  EXPECT_EQ(gImage.run.testOrder, 0);
  EXPECT_EQ(gImage.run.itemCount, 0);
}

TEST(TestOrder, WithoutActiveArticlesNoTestOrderStays) {
  Scenario s;
  // No menu was programmed, so there is no article to put on the order.
  const ScenarioResult result = s.Keys("l118e");
  EXPECT_EQ(gImage.run.testOrder, 0);
  EXPECT_EQ(gImage.run.itemCount, 0);
  // Checks only that the display does not claim an open test order; which text stands there
  // instead is left free.
  EXPECT_NE(Trimmed(result.line2), "TESTBESTELLUNG");
}

// --- 115 ------------------------------------------------------------------

struct ReadoutCase {
  const char* name;
  // Sales and test orders are joined into one key string, with the sales first. "b" switches to
  // level 2, and "f" closes a receipt as free units where "e" closes it as a normal one.
  std::string sales;
  std::string testOrders;
  // Whether function 115 may clear; it also selects which of the two sets of checks applies.
  bool cleared;
  Lines missing;  // levels printed under "FEHLENDE TESTBESTELLUNGEN:"
};

// The totals are cleared only when the test orders since the last normal
// receipt cover exactly the levels with sales (and the free units).
TEST(ClearAllCounters, NeedsTestOrdersForExactlyTheLevelsWithSales) {
  // Too much is refused like too little. In the first case the orders cover levels 1 and 2 (0x03)
  // while only level 1 (0x01) was sold, so nothing is missing and the printed list stays empty,
  // yet the counters are kept.
  const std::vector<ReadoutCase> cases = {
      {"level 1 sold, test orders at levels 1 and 2", "Ae", "l118eel118ebe", false, {}},
      {"level 1 sold, no test order", "Ae", "", false, {"PREIS 1"}},
      {"levels 1 and 2 sold, test order at level 1", "AebAe", "l118ee", false, {"PREIS 2"}},
      {"free units, test order at level 1", "Af", "l118ee", false, {"GRATIS"}},
      {"levels 1 and free sold, free test order", "AeAf", "l118ef", false, {"PREIS 1"}},
      {"level 1 sold, test order at level 1", "Ae", "l118ee", true, {}},
      {"levels 1 and 2 sold, test orders at both", "AebAe", "l118eel118ebe", true, {}},
      {"free units, free test order", "Af", "l118ef", true, {}},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    // Without operator keys each sale and each test order belongs to the totals, so "l118e" opens
    // an order at once and needs no PIN.
    StartMenu(false);
    s.Keys(c.sales + c.testOrders);
    // BIER at level 1, at level 2 and as free units. The sum is taken before the clearing, so that
    // a refusal can be shown to have changed nothing.
    const uint16_t sold = static_cast<uint16_t>(Counter(12, 0, 0) + Counter(12, 0, 1) + Counter(13, 0, 0));
    const uint32_t report = ReportNumber();
    *ProgrammingBytes(prog::kPriceChangeWarning) = 0x01;
    ArticleBytes(0)[art::kBooked] = 1;
    // Brings both markers into DeviceMemory first. The checks below read them there, so a refused
    // clearing must leave 1 and a successful one must turn it into 0.
    SaveArea(Area::ProgrammingData);

    const ScenarioResult result = s.Keys("l115e" + kPin + "e");
    // The price-change warning and the markers go with the counters, in memory too.
    const uint8_t warning = c.cleared ? 0x00 : 0x01;
    // One expected value serves both markers, since they are kept or cleared together.
    EXPECT_EQ(gImage.deviceMemory[prog::kPriceChangeWarning], warning);
    EXPECT_EQ(gImage.deviceMemory[prog::kArticles + art::kBooked], warning);
    if (c.cleared) {
      // A successful clearing prints nothing here, as the option for the counter list is off.
      EXPECT_TRUE(result.printed.empty());
      EXPECT_EQ(Trimmed(result.line2), Pc("DATEN GEL\xEFSCHT"));
      EXPECT_EQ(Counter(12, 0, 0) + Counter(12, 0, 1) + Counter(13, 0, 0), 0);
      // The number moves on by one, while the record keeps the number of the report just ended:
      // byte 0 tells the kind of record and the number follows from byte 1.
      EXPECT_EQ(ReportNumber(), report + 1);
      EXPECT_EQ(gImage.run.recordBuffer[0], record::kReportNumber);
      EXPECT_EQ(LoadU32(gImage.run.recordBuffer.data() + 1), report);
      // The noted test orders are used up with the clearing: 15 stands for no operator, and no
      // level is covered any more.
      EXPECT_EQ(gImage.run.testOperator, 15);
      EXPECT_EQ(gImage.run.testLevels, 0);
    } else {
      // The heading and the tear line are printed even when no level is missing, as in the case
      // with one test order too many.
      Lines expected = {"FEHLENDE TESTBESTELLUNGEN:", "GESAMTDATEN"};
      expected.insert(expected.end(), c.missing.begin(), c.missing.end());
      expected.push_back(kTear);
      EXPECT_EQ(result.printed, expected);
      EXPECT_EQ(Counter(12, 0, 0) + Counter(12, 0, 1) + Counter(13, 0, 0), sold);
      EXPECT_EQ(ReportNumber(), report);
    }
  }
}

// No sale and no test order also match each other, so the clearing goes through without either. It
// is confirmed on the display, but the report number must not advance for an empty report.
TEST(ClearAllCounters, WithNothingSoldKeepsTheReportNumber) {
  Scenario s;
  StartMenu(false);
  const uint32_t report = ReportNumber();
  const ScenarioResult result = s.Keys("l115e" + kPin + "e");
  EXPECT_TRUE(result.printed.empty());
  EXPECT_EQ(Trimmed(result.line2), Pc("DATEN GEL\xEFSCHT"));
  EXPECT_EQ(ReportNumber(), report);
}

TEST(ClearAllCounters, AsksForFunction116WhileOperatorsHoldCounters) {
  Scenario s;
  StartMenu(true);
  s.Keys("{K2}Ae");
  // The PIN opens a test order for the totals and the last "e" closes it. The totals are thus
  // covered at level 1, and only BERT's own counter stands in the way.
  s.Keys("l118e" + kPin + "ee");
  const ScenarioResult result = s.Keys("l115e" + kPin + "e");
  // The list names the key number, 2, and not the operator index 1, under which the same unit is
  // counted below.
  const Lines expected = {Pc("BEDIENSCHL\xF5SSEL 2"),        kBlank,
                          Pc("BITTE ARTIKELZ\xE1HLER OBEN"), "AUFGELISTETER BEDIENUNGEN",
                          Pc("MIT FUNKTION 116 L\xEFSCHEN"), kTear};
  EXPECT_EQ(result.printed, expected);
  EXPECT_EQ(result.line1, "BITTE AUSDRUCK LESEN");
  EXPECT_EQ(result.line2, "BITTE AUSDRUCK LESEN");
  // Neither BERT's counter nor the totals may have been touched by the refused clearing.
  EXPECT_EQ(Counter(1, 0, 0), 1);
  EXPECT_EQ(Counter(12, 0, 0), 1);
}

// --- the counter list before clearing -------------------------------------

struct CounterListCase {
  const char* name;
  bool withOperators;
  std::string clearingKeys;
  std::string reported;
  // Columns are levels 1 to 3 and then the free units, as in the printed heading line. The line is
  // compared with its padding.
  std::string bierCounts;
  // Row of the counter table that must be empty afterwards: 12 for function 115, ANNA's 0 for
  // function 116.
  unsigned clearedOperator;
  uint16_t totalsAfter;  // BIER at level 1 in the totals after the clearing
};

// With "OPTIONEN" bit 1 the clearing prints the readings itself and needs no
// test order.
TEST(CounterList, PrintsTheReadingsThenClears) {
  // The receipts below sell two BIER at level 1, one at level 2 and one free. The totals show 2,
  // 1, 0 and 1. ANNA's line ends in 0, because free units are counted in row 13 and not for her.
  const std::vector<CounterListCase> cases = {
      {"115: the totals", false, "l115e" + kPin + "e", "GESAMT", "    2     1     0      1 ", 12, 0},
      {"116: the current operator", true, "l{K1}116e" + kPin + "e", "BEDIENUNG 1", "    2     1     0      0 ", 0, 2},
  };
  for (const CounterListCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    StartMenu(c.withOperators);
    // The options are written as one byte, so the bit for booking the counters has to be given
    // again beside the one for the list.
    WriteTripleU8(SystemBytes(sys::kOptions), sys::kOptionBookCounters | sys::kOptionInfoCounterList);
    // Each receipt starts with the operator's key where keys are in use; otherwise the prefix is
    // empty and the same three receipts are typed.
    const std::string key = c.withOperators ? "{K1}" : "";
    s.Keys(key + "AAe" + key + "bAe" + key + "Af");

    const ScenarioResult result = s.Keys(c.clearingKeys);
    // The whole printout is compared. COLA is listed with zeros although none was sold, and the
    // date comes from the scenario clock.
    const Lines expected = {Pc("ARTIKELZ\xE1HLER"),
                            c.reported,
                            "PRS 1 PRS 2 PRS 3 GRATIS",
                            kBlank,
                            kBlank,
                            "BIER                       ",
                            c.bierCounts,
                            kBlank,
                            "COLA                       ",
                            "    0     0     0      0 ",
                            kBlank,
                            Pc("GEL\xEFSCHT"),
                            "18.12.2026        12:00:00",
                            kTear};
    EXPECT_EQ(result.printed, expected);
    EXPECT_EQ(Trimmed(result.line2), Pc("DATEN GEL\xEFSCHT"));
    EXPECT_EQ(Counter(c.clearedOperator, 0, 0) + Counter(c.clearedOperator, 0, 1), 0);
    // Function 115 empties the totals. Function 116 takes only ANNA's row, so her two units at
    // level 1 stay in them.
    EXPECT_EQ(Counter(12, 0, 0), c.totalsAfter);
    // The receipt that carried the list is gone and sold nothing.
    EXPECT_EQ(gImage.run.testOrder, 0);
    EXPECT_EQ(gImage.run.itemCount, 0);
    EXPECT_EQ(gImage.run.receiptTotal, 0u);
  }
}

// --- 116 ------------------------------------------------------------------

TEST(ClearOperatorCounters, ClearsOnlyTheCurrentOperatorAndNotesTheTime) {
  Scenario s;
  StartMenu(true);
  // Both operators sell, each a different article, so it shows in the table whose units were
  // removed.
  s.Keys("{K1}Ae{K2}Be");
  // ANNA's test order at level 1 has to come first; without it function 116 would print the
  // missing level and keep the counters.
  s.Keys("l{K1}118ee");
  // Copies BERT's record out of DeviceMemory before the clearing, so that it can be compared byte
  // by byte afterwards.
  const std::array<uint8_t, 24> bert = [] {
    std::array<uint8_t, 24> record{};
    std::copy_n(OperatorRecordInMemory(1), record.size(), record.begin());
    return record;
  }();

  const ScenarioResult result = s.Keys("l{K1}116e" + kPin + "e");
  EXPECT_TRUE(result.printed.empty());
  EXPECT_EQ(Trimmed(result.line2), Pc("DATEN GEL\xEFSCHT"));
  // ANNA's unit is gone from her own row but not from the totals, and BERT's unit stays in both.
  EXPECT_EQ(Counter(0, 0, 0), 0);
  EXPECT_EQ(Counter(1, 1, 0), 1);
  EXPECT_EQ(Counter(12, 0, 0), 1);
  EXPECT_EQ(Counter(12, 1, 0), 1);
  // 18.12.2026 12:00:00 as second, minute, hour, day, month, year - 1970.
  const uint8_t* anna = OperatorRecordInMemory(0);
  // Six bytes starting at op::kClearingTime; the year is stored as 2026 - 1970 = 56.
  EXPECT_EQ((std::vector<uint8_t>(anna + op::kClearingTime, anna + op::kClearingTime + 6)),
            (std::vector<uint8_t>{0, 0, 12, 18, 12, 56}));
  EXPECT_TRUE(std::equal(bert.begin(), bert.end(), OperatorRecordInMemory(1)));
  EXPECT_EQ(gImage.run.recordBuffer[0], record::kOperatorCleared);
  EXPECT_EQ(gImage.run.testOperator, 15);
  // The clearing also ends ANNA's turn: the next operator key has to be read anew.
  EXPECT_TRUE(gImage.run.waitingForKey);
}

TEST(ClearOperatorCounters, ListsMissingLevelsWithoutTotalsOrFreeUnits) {
  Scenario s;
  StartMenu(true);
  // One unit at level 1 and one free unit. Only the first is counted for ANNA, so only level 1 can
  // be missing.
  s.Keys("{K1}Ae{K1}Af");
  const ScenarioResult missing = s.Keys("l{K1}116e" + kPin + "e");
  // Neither the line for the totals nor the one for free units may appear when function 116
  // refuses.
  EXPECT_EQ(missing.printed, (Lines{"FEHLENDE TESTBESTELLUNGEN:", "PREIS 1", kTear}));
  EXPECT_EQ(Counter(0, 0, 0), 1);

  // ANNA's test order at level 1 is enough: her free units are the totals'.
  s.Keys("l{K1}118ee");
  const ScenarioResult cleared = s.Keys("l{K1}116e" + kPin + "e");
  EXPECT_TRUE(cleared.printed.empty());
  EXPECT_EQ(Counter(0, 0, 0), 0);
  // The free unit is still counted after her clearing; it goes only when the totals are cleared.
  EXPECT_EQ(Counter(13, 0, 0), 1);
}

// --- 999 and the demo mode --------------------------------------------------

TEST(ClearAllData, OnlyAfterTheCountersWereCleared) {
  Scenario s;
  StartMenu(false);
  s.Keys("Ae");
  // The question appears after the PIN even though a unit is still counted. The counters are
  // looked at only once the answer is yes.
  const ScenarioResult question = s.Keys("l999e" + kPin + "e");
  EXPECT_EQ(Trimmed(question.line1), "SIND SIE SICHER?");
  const ScenarioResult refused = s.Keys("1e");
  EXPECT_EQ(Trimmed(refused.line1), Pc("BITTE ARTIKELZ\xE1HLER"));
  EXPECT_EQ(Trimmed(refused.line2), Pc("MIT FKT. 115 L\xEFSCHEN"));
  EXPECT_TRUE(DataPresentFlag());

  // A test order at level 1 and function 115 remove the obstacle. From here on only the answer
  // decides.
  s.Keys("l118eel115e" + kPin + "e");
  s.Keys("l999e" + kPin + "e0e");
  EXPECT_TRUE(DataPresentFlag()) << "answered no";
  s.Keys("l999e" + kPin + "ee");
  EXPECT_TRUE(DataPresentFlag()) << "Enter alone answers no";
  // Only a typed 1 clears; 0 and an empty entry have both just left the data alone.
  const ScenarioResult cleared = s.Keys("l999e" + kPin + "e1e");
  EXPECT_FALSE(DataPresentFlag());
  // Read from DeviceMemory: the key assignment of BIER must be gone there too, not only the flag
  // in the working data.
  EXPECT_EQ(KeyMapInMemory(0), prog::kNoArticle);
  EXPECT_EQ(Trimmed(cleared.line2), Pc("ALLES GEL\xEFSCHT"));
}

TEST(ClearingFunctions, AreRefusedInDemoMode) {
  const std::vector<std::string> functions = {"l115e", "l999e", "l{K1}116e"};
  for (const std::string& keys : functions) {
    SCOPED_TRACE(keys);
    Scenario s;
    StartMenu(true);
    // Switched on after programming and before the sale. The sale is still counted in demo mode,
    // so there is a reading that a clearing could remove.
    WriteTripleU8(SystemBytes(sys::kDemoMode), 1);
    s.Keys("{K1}Ae");
    EXPECT_EQ(Trimmed(s.Keys(keys).line1), "IN DEMO GESPERRT");
    // Types on as if the PIN and the yes to the question were accepted. The refusal must still
    // stand on the display and the unit in the counter.
    EXPECT_EQ(Trimmed(s.Keys(kPin + "e1e").line1), "IN DEMO GESPERRT");
    EXPECT_EQ(Counter(0, 0, 0), 1);
    EXPECT_TRUE(DataPresentFlag());
  }
}

// --- 146 and 147 --------------------------------------------------------------

TEST(LandlordClearing, ClearsEverythingWithoutLookingAtCounters) {
  Scenario s;
  StartMenu(true);
  // Leaves a counted unit without any test order, a state in which functions 115 and 999 would
  // refuse.
  s.Keys("{K1}Ae");
  s.Keys("l146e" + kLandlord + "e");
  EXPECT_FALSE(DataPresentFlag());
  EXPECT_EQ(Counter(0, 0, 0), 0);
  EXPECT_EQ(Counter(12, 0, 0), 0);
  // The operators were cleared with the rest, so the register no longer works with operator keys.
  EXPECT_FALSE(gImage.run.operatorMode);
}

// --- 117 ------------------------------------------------------------------

TEST(SwapKeys, ExchangesPairsOfKeysUntilReset) {
  Scenario s;
  // StartMenu would finish programming at once, but SAFT must be programmed first.
  ProgramMenu();
  ProgramArticle(2, {.key = 2, .name = "SAFT", .prices = {150, kNoPrice, kNoPrice}});
  FinishProgramming();

  // The literal is split after \xF5 because a hex escape takes in all hex digits that follow it;
  // the C of "CKE" would otherwise become part of the escape.
  EXPECT_EQ(Pc(Trimmed(s.Keys("l117e" + kPin + "e").line2)), Pc("DR\xF5"
                                                                "CKE 1. TASTE"));
  // The first key changes nothing yet. It shows its article and asks for the second key.
  const ScenarioResult first = s.Keys("A");
  EXPECT_EQ(Trimmed(first.line1), "BIER");
  EXPECT_EQ(Trimmed(first.line2), Pc("DR\xF5"
                                     "CKE 2. TASTE"));
  const ScenarioResult second = s.Keys("B");
  EXPECT_EQ(Trimmed(second.line2), Pc("DR\xF5"
                                      "CKE 1. TASTE"));
  // The exchange is made with the second key: key A now leads to article 1, COLA, and key B to
  // article 0, BIER.
  EXPECT_EQ(KeyMapInMemory(0), 1);
  EXPECT_EQ(KeyMapInMemory(1), 0);

  // The next two keys start a new exchange; the bar key is an article key here.
  EXPECT_EQ(Trimmed(s.Keys("C").line1), "SAFT");
  s.Keys("^");
  // Key 29, the bar key, had no article before, so SAFT simply moves there and key 2 is left
  // without one.
  EXPECT_EQ(KeyMapInMemory(2), prog::kNoArticle);
  EXPECT_EQ(KeyMapInMemory(29), 2);
  // A key without an article is refused as the first of a pair, although the bar key was accepted
  // as the second.
  EXPECT_EQ(Trimmed(s.Keys("D").line1), "TASTE OHNE ARTIKEL");
  s.Keys("1e");
  EXPECT_EQ(gImage.run.mode, kModeFunction) << "only article keys act";

  // The "l" key ends the swapping; the new assignment stays, as the two sales below show.
  s.Keys("l");
  EXPECT_EQ(gImage.run.mode, kModeIdle);
  EXPECT_EQ(s.Keys("Ae").printed.at(3), "COLA");
  EXPECT_EQ(s.Keys("^e").printed.at(3), "SAFT");
}

TEST(SwapKeys, StartsWithoutPinFromTheDesktop) {
  Scenario s;
  StartMenu(false);
  // Calls the function directly instead of typing "l117e", so no PIN is asked. The display must
  // then be read from the session, as there is no result of a key string.
  RunFunction(117);
  EXPECT_EQ(gImage.run.mode, kModeFunction);
  EXPECT_EQ(Trimmed(s.Session().DisplayLine2()), Pc("DR\xF5"
                                                    "CKE 1. TASTE"));
}

// --- 124, 125, 147 ----------------------------------------------------------

void SaveMenuAs(Scenario& s, const char* heading) {
  SetFirstHeadingLine(heading);
  s.Keys("l124e");
}

TEST(DataSets, SaveClearListAndLoad) {
  Scenario s;
  StartMenu(false);
  SaveMenuAs(s, "FEST AM SEE");
  // Function 125 loads only into a register without data, so the menu is cleared once it has been
  // saved.
  s.Keys("l146e" + kLandlord + "e");
  ASSERT_FALSE(DataPresentFlag());

  const ScenarioResult list = s.Keys("l125e");
  EXPECT_EQ(list.printed, (Lines{"DATENSATZ 1", "FEST AM SEE", kBlank, kTear}));
  EXPECT_EQ(Trimmed(list.line1), "DATENSATZ HOLEN");
  EXPECT_EQ(list.line2, "DATENSATZNUMMER:  --");

  s.Keys("1e");
  EXPECT_TRUE(DataPresentFlag());
  // The flag must have reached DeviceMemory as well, not only the working data read by
  // DataPresentFlag.
  EXPECT_EQ(gImage.deviceMemory[prog::kDataPresent], 1) << "saved by the next idle cycle";
  EXPECT_EQ(FirstHeadingLine(), "FEST AM SEE");
  // BIER stands one line lower than the articles printed in the key swapping test, where no
  // heading was set.
  EXPECT_EQ(s.Keys("Ae").printed.at(4), "BIER");
}

// Entries of nothing but zeros, as a fresh store holds them, are neither
// listed nor loaded, even where they stand before a saved data set.
TEST(DataSets, EntriesNeverWrittenAreNotListed) {
  Scenario s;
  StartMenu(false);
  SaveMenuAs(s, "FEST AM SEE");
  s.Keys("l146e" + kLandlord + "e");
  uint8_t* store = gImage.dataSetStore.data();
  // Moves the saved set from the first place to the second. Index entry and record belong together
  // and both have to move, and they must be copied before the first place is filled with zeros.
  std::copy_n(store, dset::kIndexEntrySize, store + dset::kIndexEntrySize);
  std::copy_n(store + dset::kRecords, dset::kRecordSize, store + dset::kRecords + dset::kRecordSize);
  std::fill_n(store, dset::kIndexEntrySize, uint8_t{0});
  std::fill_n(store + dset::kRecords, dset::kRecordSize, uint8_t{0});

  const ScenarioResult list = s.Keys("l125e");
  EXPECT_EQ(list.printed, (Lines{"DATENSATZ 1", "FEST AM SEE", kBlank, kTear}));
  // Number 1 now means the set in the second place. Typed numbers count the data sets found, not
  // the places in the store.
  s.Keys("1e");
  EXPECT_EQ(FirstHeadingLine(), "FEST AM SEE");
  // The PIN comes back with the data set. mem::kPin is a DeviceMemory offset, so the start of the
  // PIN area is subtracted to index the working copy.
  EXPECT_EQ(LoadU16(gImage.working.pinArea.data() + (mem::kPin - mem::kPinArea)), 58293);
}

TEST(DataSets, NumberOneIsTheNewest) {
  Scenario s;
  StartMenu(false);
  SaveMenuAs(s, "FEST A");
  SaveMenuAs(s, "FEST B");
  s.Keys("l146e" + kLandlord + "e");
  const ScenarioResult list = s.Keys("l125e");
  // The list runs from the oldest to the newest, so the numbers fall towards its end.
  EXPECT_EQ(list.printed, (Lines{"DATENSATZ 2", "FEST A", kBlank, "DATENSATZ 1", "FEST B", kBlank, kTear}));
  s.Keys("2e");
  EXPECT_EQ(FirstHeadingLine(), "FEST A");
}

struct DataSetRefusal {
  const char* name;
  // Brings the register into the state in which the keys must be refused. It runs after the
  // scenario has been made, as clearing needs keys.
  std::function<void(Scenario&)> setUp;
  std::string keys;
  std::string line1;
  std::string line2;  // empty: not checked
};

TEST(DataSets, RefuseWhatCannotBeSavedOrLoaded) {
  // Function 146 leaves the register without data but the data set store as it was, so it serves
  // both for an empty store and after a save.
  const auto cleared = [](Scenario& s) { s.Keys("l146e" + kLandlord + "e"); };
  const auto withMenu = [](Scenario&) { StartMenu(false); };
  const auto savedAndCleared = [](Scenario& s) {
    StartMenu(false);
    SaveMenuAs(s, "FEST AM SEE");
    s.Keys("l146e" + kLandlord + "e");
  };
  // Loading is refused for three reasons: data still present, no entry left in the index, or a
  // number that names no set, such as 2 with one set saved or 0.
  const std::vector<DataSetRefusal> cases = {
      {"save without data", cleared, "l124e", "NICHT GESPEICHERT DA", Pc("DATEN UNG\xF5LTIG!")},
      {"save without heading", withMenu, "l124e", "NICHT GESPEICHERT DA", "MIETERTEXT FEHLT!"},
      {"load over data", withMenu, "l125e", Pc("AUFRUF NUR M\xEFGLICH"), Pc("WENN DATEN GEL\xEFSCHT")},
      {"load after the index was reset", savedAndCleared, "l147e" + kLandlord + "el125e", "KEIN DATENSATZ",
       "VORHANDEN!"},
      {"load a number without data set", savedAndCleared, "l125e2e", Pc("DATENSATZ UNG\xF5LTIG"), ""},
      {"load number 0", savedAndCleared, "l125e0e", Pc("DATENSATZ UNG\xF5LTIG"), ""},
      {"load from a store never written", cleared, "l125e", "KEIN DATENSATZ", "VORHANDEN!"},
  };
  for (const DataSetRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    c.setUp(s);
    // Taken after the set-up, because the cases start with and without data. A refusal must leave
    // the flag as it found it.
    const bool hadData = DataPresentFlag();
    const ScenarioResult result = s.Keys(c.keys);
    EXPECT_EQ(Trimmed(result.line1), c.line1);
    if (!c.line2.empty()) {
      EXPECT_EQ(Trimmed(result.line2), c.line2);
    }
    EXPECT_EQ(DataPresentFlag(), hadData);
  }
}

// --- 142 ------------------------------------------------------------------

struct ClockCase {
  // The bar key "^" types a space, so "01.12.2022^10YC00" is entered as "01.12.2022 10:00".
  std::string typed;  // "Y" shifts: "YC" types ":"
  std::string shown;  // empty: ignored
};

TEST(SetClock, ShowsATimeAfterTheEarliestClockAndIgnoresOthers) {
  // Two cases one minute apart fix the limit: 29.11.2022 23:01 is taken, while 23:00 is still
  // ignored.
  const std::vector<ClockCase> cases = {
      {"01.12.2022^10YC00", "01.12.2022 10:00:00"},
      {"29.11.2022^23YC01", "29.11.2022 23:01:00"},
      {"29.11.2022^23YC00", ""},
      {"01.01.2020^10YC00", ""},
      {"01.12.2022", "01.12.2022 00:00:00"},  // without a time: midnight
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.typed);
    Scenario s;
    const std::string idleLine2 = s.Keys("l").line2;
    const ScenarioResult prompt = s.Keys("l142e" + kLandlord + "e");
    EXPECT_EQ(Trimmed(prompt.line1), "UHR STELLEN");
    EXPECT_EQ(Trimmed(prompt.line2), "DD.MM.YYYY HH:MM");
    // {T1} lets one second pass, so the display is read after the register has gone on running.
    // The clock check at the end counts this second.
    const ScenarioResult shown = s.Keys(c.typed + "e{T1}");
    if (c.shown.empty()) {
      EXPECT_EQ(shown.line2, idleLine2);
    } else {
      EXPECT_EQ(Trimmed(shown.line2), c.shown);
    }
    EXPECT_EQ(ClockSeconds(), kScenarioClock + 1) << "the register clock follows the PC";
  }
}

}  // namespace
}  // namespace ferli::test
