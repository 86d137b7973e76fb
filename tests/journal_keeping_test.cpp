// SPDX-License-Identifier: GPL-3.0-or-later
// A register that keeps its journal: the records its receipts store, in the
// full and the compact form, the record count, and a full journal.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "csv_evaluation.h"
#include "line_register.h"
#include "register_fixture.h"
#include "register_image.h"
#include "scenario.h"
#include "transfer_protocol.h"

namespace ferli::test {
namespace {

using Record = std::array<uint8_t, 5>;
using Records = std::vector<Record>;

// Only the {T n} pauses move the clock in these scenarios, so an expected time is kStart plus the
// pauses before it.
constexpr uint32_t kStart = kScenarioClock;

// The seconds fill all four bytes after the tag, so a time record has no room for an operator or
// an item.
Record Time(uint32_t seconds) {
  Record r{record::kTime};
  StoreU32(r.data() + 1, seconds);
  return r;
}

// The full form gives operator and units a byte each and the price two bytes, low byte first: 4500
// is 0x1194 and is stored as 0x94, 0x11.
Record Full(uint8_t kind, uint8_t op, uint8_t units, uint16_t price) {
  Record r{kind, op, units};
  StoreU16(r.data() + 3, price);
  return r;
}

// Each read puts one record into the register's shared record buffer and overwrites the one
// before, so the bytes are copied out at once.
Records Stored() {
  Records records(JournalCount());
  for (unsigned i = 0; i < records.size(); ++i) {
    ReadJournalRecord(i);
    std::copy_n(gImage.run.recordBuffer.begin(), 5, records[i].begin());
  }
  return records;
}

// key B  article 1  WURST  3.00, combination PFAND 1.00, counter 2
// key C  article 2  MENUE  45.00
// key E  article 4  BIER   2.50 / 3.00
// CARLA, operator 2, key 7, with the privilege; ANNA, operator 0, key 5.
class JournalRegister {
 public:
  // Keeping is switched on before the scenario is built, and the articles and operators are
  // programmed into the register that results.
  JournalRegister() {
    KeepJournal(true);
    scenario_ = std::make_unique<Scenario>();
    // Key numbers count from zero with A as 0, so .key = 1 is the key B typed in the tests.
    ProgramArticle(1, {.key = 1,
                       .name = "WURST",
                       .prices = {300, kNoPrice, kNoPrice},
                       .counter = 2,
                       .combination = "PFAND",
                       .combinationPrice = 100});
    // 4500 lies above 4095, the largest price that fits the 12 bits of a compact record.
    ProgramArticle(2, {.key = 2, .name = "MENUE", .prices = {4500, kNoPrice, kNoPrice}});
    ProgramArticle(4, {.key = 4, .name = "BIER", .prices = {250, 300, kNoPrice}});
    ProgramOperator(0, {.keyNumber = 5, .name = "ANNA"});
    ProgramOperator(2, {.keyNumber = 7, .name = "CARLA", .privilege = 1});
    FinishProgramming();
  }
  // The setting is not part of this object, so it is switched off here to keep it from reaching
  // tests that run later.
  ~JournalRegister() { KeepJournal(false); }
  JournalRegister(const JournalRegister&) = delete;
  JournalRegister& operator=(const JournalRegister&) = delete;

  ScenarioResult Keys(const std::string& keys) { return scenario_->Keys(keys); }

  // Held by pointer because a plain member would be constructed before the constructor body could
  // call KeepJournal(true).
  std::unique_ptr<Scenario> scenario_;
};

class KeptJournal : public ::testing::Test {
 protected:
  ScenarioResult Keys(const std::string& keys) { return register_.Keys(keys); }
  JournalRegister register_;
};

// The first item follows a time record in the full form. Later items are compact while units stay
// within 15, the price within 4095 and the seconds since the last time record within 4095. A later
// receipt outside these limits gets a new time record and a full item.
TEST(JournalRecordsStored, ByReceipt) {
  struct Case {
    const char* what;
    const char* keys;
    Records records;
  };
  const Record bier = Full(4, 2, 1, 250);
  // Compact bytes, taking {4, 0x32, 0xFA, 0x10, 0x05}: article 4; 3 units in the high half and
  // operator 2 in the low half; price 0x0FA = 250 from the third byte and the low half of the
  // fourth; offset 0x105 = 261 seconds from the high half of the fourth and the fifth. In 0xA1 the
  // deposit combination of article 1 is marked by 0x20 and 0x80 added to the article number.
  const std::vector<Case> cases = {
      {"one item: a time record, then the item in the full form", "{K 7}Ee", {Time(kStart), bier}},
      {"three units of article 4 at 2.50 by operator 2", "{K 7}3Ee", {Time(kStart), Full(4, 2, 3, 250)}},
      {"a second article in the same receipt: compact, operator byte 15",
       "{K 7}3EBe",
       {Time(kStart), Full(4, 2, 3, 250), {1, 0x1F, 0x2C, 0x01, 0}, {0xA1, 0x1F, 0x64, 0, 0}}},
      {"a deposit combination", "{K 7}Be", {Time(kStart), Full(1, 2, 1, 300), {0xA1, 0x1F, 0x64, 0, 0}}},
      {"a price above 40.95 needs the full form",
       "{K 7}Ee{K 7}Ce",
       {Time(kStart), bier, Time(kStart), Full(2, 2, 1, 4500)}},
      {"15 units fit the compact form", "{K 7}Ee{K 7}15Ee", {Time(kStart), bier, {4, 0xF2, 0xFA, 0, 0}}},
      {"16 units do not", "{K 7}Ee{K 7}16Ee", {Time(kStart), bier, Time(kStart), Full(4, 2, 16, 250)}},
      {"261 seconds later: the time offset of the compact form",
       "{K 7}Ee{T 261}{K 7}3Ee",
       {Time(kStart), bier, {4, 0x32, 0xFA, 0x10, 0x05}}},
      {"4095 seconds later still compact", "{K 7}Ee{T 4095}{K 5}Ee", {Time(kStart), bier, {4, 0x10, 0xFA, 0xF0, 0xFF}}},
      {"two hours later: a new time record", "{K 7}Ee{T 7200}{K 7}Ee", {Time(kStart), bier, Time(kStart + 7200), bier}},
      {"a cancelled unit is not stored", "{K 7}3EkEe", {Time(kStart), Full(4, 2, 2, 250)}},
      {"an article cancelled whole writes no record", "{K 7}EBkBe", {Time(kStart), bier}},
      {"free units for operator 13", "{K 7}3Ef", {Time(kStart), Full(4, 13, 3, 250)}},
      {"price level 2", "{K 7}bEe", {Time(kStart), Full(4, 2, 1, 300)}},
      {"a receipt dropped with Reset writes nothing", "{K 7}EEl", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.keys);
    // Each case needs an empty journal, because records left by an earlier case would decide
    // whether the next item is compact.
    JournalRegister fresh;
    fresh.Keys(c.keys);
    EXPECT_EQ(Stored(), c.records);
    // the three copies of the count agree
    const uint8_t* count = gImage.deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount;
    EXPECT_EQ(LoadU16(count), c.records.size());
    EXPECT_EQ(LoadU16(count + 2), c.records.size());
    EXPECT_EQ(LoadU16(count + 4), c.records.size());
  }
}

TEST_F(KeptJournal, TheEvaluationListsTheRecords) {
  Keys("{K 7}3EBe{T 261}{K 5}Ee{T 7200}{K 7}3Ef");
  EvaluationTimes times;
  const std::string csv = BuildEvaluation(HeldDeviceMemory(), false, times);
  const std::size_t section = csv.find("EINZELAUFZEICHNUNGEN");
  ASSERT_NE(section, std::string::npos);
  // Names may also occur in earlier sections, so only the text from the heading on is searched.
  const std::string records = csv.substr(section);
  // WURST and PFAND are stored with operator byte 15, yet must be listed under CARLA, the operator
  // of their receipt's first item.
  for (const char* row : {";CARLA ;BIER ;", ";CARLA ;WURST ;", ";CARLA ;PFAND ;", ";ANNA ;BIER ;", "GRATIS ;3 ;"}) {
    EXPECT_NE(records.find(row), std::string::npos) << row << "\n" << records;
  }
  // 261 seconds are 4:21 minutes, counted from a scenario start at 12:00:00. The free receipt
  // below comes another 7200 seconds later.
  EXPECT_NE(records.find(";18.12.2026 ;12:04:21 ;ANNA"), std::string::npos) << records;
  EXPECT_NE(records.find(";18.12.2026 ;14:04:21 ;GRATIS"), std::string::npos) << records;
}

TEST_F(KeptJournal, WithoutKeepingNothingIsStored) {
  KeepJournal(false);
  Keys("{K 7}3EBe");
  EXPECT_EQ(JournalCount(), 0u);
}

// Fills the journal with cash records up to count.
void FillJournal(unsigned count) {
  // Records are appended directly instead of by selling, so the article counters stay untouched.
  // Counting starts at the present number, so records already stored are included.
  for (unsigned i = JournalCount(); i < count; ++i) {
    SetRecordWithValue(record::kCashIn, 100);
    AppendJournalRecord();
  }
  ASSERT_EQ(JournalCount(), count);
}

// Reads the booked counter, which an open receipt does not change; it moves when the receipt is
// completed.
uint16_t BierUnits() { return LoadU16(CounterEntryBytes(2, 4, 0)); }

TEST_F(KeptJournal, AFullJournalRefusesTheSale) {
  // Room for one item with its time record and the two kept for a clearing.
  FillJournal(mem::kJournalCapacity - 4);
  // Time record and item take two of the four free places, which leaves just the two reserved
  // ones.
  Keys("{K 7}Ee");
  ASSERT_EQ(JournalCount(), mem::kJournalCapacity - 2);
  ASSERT_EQ(BierUnits(), 1u);
  const Records before = Stored();

  // The next article key books nothing and the display says why.
  ScenarioResult r = Keys("{K 7}E");
  EXPECT_EQ(r.line1, "JOURNAL VOLL        ");
  EXPECT_EQ(r.line2, "BITTE DATEN AUSLESEN");
  r = Keys("e");
  EXPECT_TRUE(r.printed.empty());
  EXPECT_EQ(r.line1, "JOURNAL VOLL        ");
  EXPECT_EQ(BierUnits(), 1u);
  EXPECT_EQ(Stored(), before);

  // A readout that the PC acknowledges empties the journal; selling goes on.
  LineRegister line;
  line.Receive(kHandshakeRequest);
  line.Receive(kReadoutRequest);
  while (line.ReadoutPending()) line.NextReadoutChunk(4096);
  // Sending the register's own check byte back after the last chunk is the acknowledgement; the
  // journal is emptied on it.
  line.Receive(line.CheckByte());
  ASSERT_TRUE(line.ReadoutAcknowledged());
  EXPECT_EQ(JournalCount(), 0u);
  Keys("{K 7}Ee");
  // The emptied journal starts over with a time record, although the clock has not moved since the
  // last sale.
  EXPECT_EQ(Stored(), (Records{Time(kStart), Full(4, 2, 1, 250)}));
  // The readout clears the records but not the counters, so this sale adds to the earlier one.
  EXPECT_EQ(BierUnits(), 2u);
}

TEST_F(KeptJournal, ADamagedCountBeyondTheAreaCountsAsFull) {
  // All three copies get the same value, so they agree and the count reads back as 60000.
  WriteTripleU16(SystemBytes(sys::kJournalCount), 60000);
  SaveArea(Area::JournalCount);
  const ScenarioResult r = Keys("{K 7}Ee");
  EXPECT_EQ(r.line1, "JOURNAL VOLL        ");
  EXPECT_EQ(BierUnits(), 0u);
  // The refused sale leaves the damaged count as it is.
  EXPECT_EQ(JournalCount(), 60000u);
  // the question whether a receipt fits looks at the area only
  const JournalItem item{1, 250};
  EXPECT_FALSE(JournalTakesReceipt({&item, 1}));
}

TEST_F(KeptJournal, AReceiptTooBigForTheRoomLeftStaysOpen) {
  // Five places are free, but two stay reserved, so a receipt can use three.
  FillJournal(mem::kJournalCapacity - 5);
  const ScenarioResult r = Keys("{K 7}EBe");  // needs four records, three are free
  EXPECT_TRUE(r.printed.empty());
  EXPECT_EQ(r.line1, "JOURNAL VOLL        ");
  // The receipt is refused as a whole: no record is written for the part that would have fitted.
  EXPECT_EQ(JournalCount(), mem::kJournalCapacity - 5);
  EXPECT_EQ(BierUnits(), 0u);
  // without the sausage it fits
  EXPECT_FALSE(Keys("kBe").printed.empty());
  EXPECT_EQ(BierUnits(), 1u);
  // Cancelling WURST also removes its PFAND, so only the time record and BIER are added: two
  // records, from capacity - 5 to capacity - 3.
  EXPECT_EQ(JournalCount(), mem::kJournalCapacity - 3);
}

}  // namespace
}  // namespace ferli::test
