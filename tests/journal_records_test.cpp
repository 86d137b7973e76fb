// SPDX-License-Identifier: GPL-3.0-or-later
// The journal records a receipt builds: one item record per article and per
// combination item, in print order, the operator number on the first one
// and 15 on every later one of the same receipt.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"

namespace ferli::test {
namespace {

using Record = std::array<unsigned, 5>;

std::vector<Record>& Appended() {
  static std::vector<Record> records;
  return records;
}

void Watch(const uint8_t* record) { Appended().push_back({record[0], record[1], record[2], record[3], record[4]}); }

// Operator number 2 has key 7 and the privilege; articles:
//   key A  article 4  BIER    2.50 / 3.00
//   key B  article 5  WEIN    4.00, counter 2
//   key C  article 6  BECHERPFAND 1.00 (a deposit article), combination TEE 2.20
//   key D  article 7  LOS     0.50, OHNE BON
//   key E  article 8  KAKAO   1.80, SAMMEL
void ProgramJournalMenu(bool withOperator, bool depositCombination) {
  ProgramArticle(4, {.key = 0,
                     .name = "BIER",
                     .prices = {250, 300, kNoPrice},
                     .combination = depositCombination ? "PFAND" : nullptr,
                     .combinationPrice = 50});
  ProgramArticle(5, {.key = 1, .name = "WEIN", .prices = {400, kNoPrice, kNoPrice}, .counter = 2});
  ProgramArticle(6, {.key = 2,
                     .name = "BECHERPFAND",
                     .prices = {100, kNoPrice, kNoPrice},
                     .combination = "TEE",
                     .combinationPrice = 220});
  ProgramArticle(7, {.key = 3, .name = "LOS", .prices = {50, kNoPrice, kNoPrice}, .mode = PrintMode::NoVoucher});
  ProgramArticle(8, {.key = 4, .name = "KAKAO", .prices = {180, kNoPrice, kNoPrice}, .mode = PrintMode::Collective});
  if (withOperator) {
    ProgramOperator(2, {.keyNumber = 7, .name = "CARL", .priceLevel = 0, .mode = 2, .privilege = 1});
  }
}

TEST(JournalRecords, ItemRecordsOfAReceipt) {
  const struct {
    const char* what;
    bool withOperator;
    bool depositCombination;
    const char* keys;
    std::vector<Record> records;
  } cases[] = {
      {"three units of article 4 for operator 2", true, false, "{K7}3Ae", {{4, 2, 3, 250, 0}}},
      {"a second article gets the operator byte 15", true, false, "{K7}BAe", {{4, 2, 1, 250, 0}, {5, 15, 1, 144, 1}}},
      {"a deposit combination adds a record 4 + 0x20 + 0x80",
       true,
       true,
       "{K7}3Ae",
       {{4, 2, 3, 250, 0}, {164, 15, 3, 50, 0}}},
      {"a deposit article: its ordinary combination comes first",
       true,
       false,
       "{K7}2Ce",
       {{6 + 0x20, 2, 2, 220, 0}, {6 + 0x80, 15, 2, 100, 0}}},
      {"OHNE BON units are recorded", true, false, "{K7}2De", {{7, 2, 2, 50, 0}}},
      {"a collective voucher records all its units", true, false, "{K7}4Ee", {{8, 2, 4, 180, 0}}},
      {"the price at the level of the receipt", true, false, "{K7}b2Ae", {{4, 2, 2, 44, 1}}},
      {"a free receipt: operator 13", true, false, "{K7}2Af", {{4, 13, 2, 250, 0}}},
      {"no operator key: operator 12", false, false, "A3Ae", {{4, 12, 3, 250, 0}}},
      {"each receipt starts with its operator", false, false, "AeBe", {{4, 12, 1, 250, 0}, {5, 12, 1, 144, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    ProgramJournalMenu(c.withOperator, c.depositCombination);
    FinishProgramming();
    Appended().clear();
    Hooks().journalAppended.Add(Watch);
    scenario.Keys(c.keys);
    Hooks().journalAppended.Remove(Watch);
    EXPECT_EQ(Appended(), c.records);
    // The buffer keeps the last record, its operator byte already 15 for the next one.
    Record last = c.records.back();
    last[1] = 15;
    const auto& buffer = gImage.run.recordBuffer;
    EXPECT_EQ((Record{buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]}), last);
  }
}

TEST(JournalRecords, ReceiptsWithoutCounterBookingAreRecorded) {
  Scenario scenario;
  ProgramJournalMenu(false, false);
  FinishProgramming();
  WriteTripleU8(SystemBytes(sys::kOptions), sys::kOptionCalculator);
  Appended().clear();
  Hooks().journalAppended.Add(Watch);
  scenario.Keys("2Ae");
  Hooks().journalAppended.Remove(Watch);
  EXPECT_EQ(Appended(), (std::vector<Record>{{4, 12, 2, 250, 0}}));
}

}  // namespace
}  // namespace ferli::test
