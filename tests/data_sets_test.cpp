// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_sets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "device_text.h"
#include "little_endian.h"
#include "memory_areas.h"

namespace ferli {
namespace {

// The mem constants count from the start of the device memory, while working.pinArea is an array
// of its own that begins at kPinArea. The difference is therefore the index within that array;
// using the mem constant directly would point to the wrong place.
constexpr std::size_t kCommissionInArea = mem::kCommission - mem::kPinArea;
constexpr std::size_t kVouchersInArea = mem::kVoucherCounter - mem::kPinArea;

class DataSetsTest : public testing::Test {
 protected:
  // gImage is a global that all tests share, so each test starts from a value-initialised image.
  // Tests that need several fresh starts in one body assign it again themselves.
  void SetUp() override { gImage = RegisterImage{}; }

  // All three lines are written on every call, and an omitted argument becomes an empty text.
  // Heading sets are compared as a whole, so a line left over from an earlier call would make a
  // set count as a different one.
  static void SetHeadings(const char* first, const char* second = "", const char* third = "") {
    const char* lines[] = {first, second, third};
    for (std::size_t k = 0; k < 3; ++k) {
      SetDeviceText(ProgrammingBytes(prog::kHeadingLines + prog::kTextSize * k), prog::kTextSize, lines[k]);
    }
  }

  // The working PIN stands at the start of the PIN area as three copies. A record holds it only
  // once, which is why the tests read it back there with a plain LoadU16.
  static void SetPin(uint16_t pin) { WriteTripleU16(gImage.working.pinArea.data(), pin); }

  // The index entries stand at the front of the store. Byte 0 of an entry is its age, and the
  // heading lines follow from byte 1, so Entry(v) + 1 is the first heading line.
  static uint8_t* Entry(unsigned v) { return gImage.dataSetStore.data() + dset::kIndexEntrySize * v; }
  // Records lie behind the index in the same order, so one v names both the index entry and the
  // record of a data set. Neither helper checks v; it must stay below 12.
  static uint8_t* Record(unsigned v) { return gImage.dataSetStore.data() + dset::kRecords + dset::kRecordSize * v; }
  // Operators are read from and written to the device memory directly, as they are not part of the
  // working programming data.
  static uint8_t* DeviceOperator(unsigned o) {
    return gImage.deviceMemory.data() + mem::kOperatorRecords + mem::kOperatorRecordSize * o;
  }
  static std::string Heading(unsigned v, unsigned line) {
    return reinterpret_cast<const char*>(DataSetHeadingLine(v, line));
  }

  // The ages come in entry order, not sorted by age, so one comparison checks the place and the
  // age of all twelve entries. They are kept as int because ages can be negative.
  static std::array<int, 12> Ages() {
    std::array<int, 12> ages{};
    for (unsigned v = 0; v < 12; ++v) ages[v] = DataSetAge(v);
    return ages;
  }

  // Gives every field that a data set holds a value of its own, with the
  // operators in DeviceMemory, where a data set takes them from.
  static void FillProgramming() {
    uint8_t* p = gImage.working.programming.data();
    p[prog::kKeyBeep] = 11;
    p[prog::kFreeReceipts] = 12;
    p[prog::kTurboMode] = 13;
    p[prog::kAutoPrintList] = 14;
    p[prog::kShowSum] = 15;
    SetDeviceText(ProgrammingBytes(prog::kBaseCurrency), 4, "EUR");
    SetDeviceText(ProgrammingBytes(prog::kSecondCurrency), 4, "CHF");
    // The map runs backwards, key 0 to 29 and key 29 to 0, so that a key number stored in place of
    // the article number is noticed.
    for (unsigned k = 0; k < 30; ++k) p[prog::kKeyMap + k] = static_cast<uint8_t>(29 - k);
    for (unsigned a = 0; a < 30; ++a) {
      uint8_t* article = ArticleBytes(a);
      SetDeviceText(article + art::kName, 28, ("ARTIKEL " + std::to_string(a)).c_str());
      // The largest values of these fields stay within a byte: the counter reaches 129 and the
      // flags 229 for article 29, whose valid prices are 29 % 8 = 5.
      article[art::kValidPrices] = static_cast<uint8_t>(a % 8);
      article[art::kCounter] = static_cast<uint8_t>(a + 100);
      article[art::kFlags] = static_cast<uint8_t>(a + 200);
      SetDeviceText(article + art::kCombinationName, 28, ("KOMBI " + std::to_string(a)).c_str());
      article[art::kHasCombination] = static_cast<uint8_t>(a % 2);
      article[art::kCombinationFlags] = static_cast<uint8_t>(a + 50);
      for (unsigned level = 0; level < 3; ++level) {
        // The product leaves room for the level, so no two prices are alike: article 29 at level 2
        // gives 29002. The combination prices start at 60000 and end at 60029, clear of these and
        // still within 16 bits.
        WriteTripleU16(PriceBytes(a, level), static_cast<uint16_t>(1000 * a + level));
      }
      WriteTripleU16(CombinationPriceBytes(a), static_cast<uint16_t>(60000 + a));
    }
    for (unsigned l = 0; l < 3; ++l) {
      uint8_t* text = ProgrammingBytes(prog::kPriceLevelTexts + prog::kPriceLevelTextSize * l);
      SetDeviceText(text, 14, ("STUFE " + std::to_string(l)).c_str());
      // The text takes the first 14 bytes of the 16, so bytes 14 and 15 are set separately. The
      // last one differs per level (0xA0 to 0xA2) to show that it is carried along too.
      text[14] = 1;
      text[15] = static_cast<uint8_t>(0xA0 + l);
    }
    // Fifteen operators are filled, more than the twelve whose fields the load test clears. The
    // last three let that test see that their records come through a save and a load unchanged.
    for (unsigned o = 0; o < 15; ++o) {
      uint8_t* record = DeviceOperator(o);
      SetDeviceText(record + op::kName, op::kNameSize, ("BEDIENER " + std::to_string(o)).c_str());
      record[op::kKeyNumber] = static_cast<uint8_t>(o + 1);
      record[op::kDefaultPriceLevel] = static_cast<uint8_t>(o % 3);
      record[op::kOperatingMode] = static_cast<uint8_t>(1 + o % 2);
      record[op::kPrivilege] = static_cast<uint8_t>(o + 40);
      // Six consecutive values per operator, from 0 up to 14 * 6 + 5 = 89, so that a clearing time
      // that was overwritten or moved to another operator shows up.
      for (std::size_t i = 0; i < 6; ++i) record[op::kClearingTime + i] = static_cast<uint8_t>(o * 6 + i);
    }
    SetPin(4711);
    WriteTripleU16(gImage.working.pinArea.data() + kCommissionInArea, 1250);
    // Four different bytes reveal the byte order: the record must hold 4 first and 1 last.
    StoreU32(gImage.working.exchangeRate.data(), 0x01020304);
  }

  // Fields of the programming data that a data set does not hold.
  static void FillFieldsOutsideTheDataSet() {
    uint8_t* p = gImage.working.programming.data();
    p[prog::kPowerUpMarker] = 255;
    WriteTripleU8(ProgrammingBytes(prog::kCurrentOperator), 7);
    p[prog::kDataPresent] = 1;
    p[prog::kPriceChangeWarning] = 5;
    SetDeviceText(ProgrammingBytes(prog::kTaxNumber), 28, "DE 123");
    for (unsigned a = 0; a < 30; ++a) {
      ArticleBytes(a)[art::kQuantity] = 3;
      ArticleBytes(a)[art::kActive] = 1;
      ArticleBytes(a)[art::kNameLength] = 9;
      ArticleBytes(a)[art::kOwnIndex] = static_cast<uint8_t>(a);
    }
    // The voucher counter shares the PIN area with the PIN and the commission. A load that copied
    // the area as one block would destroy it, so it gets a value that has to survive.
    WriteTripleU16(gImage.working.pinArea.data() + kVouchersInArea, 99);
  }
};

TEST_F(DataSetsTest, FirstSaveIntoAnEmptyStoreUsesTheFirstEntry) {
  SetHeadings("HAUS AM SEE", "", "TEL 123");
  SaveDataSet();
  EXPECT_EQ(Heading(0, 0), "HAUS AM SEE");
  EXPECT_EQ(Heading(0, 2), "TEL 123");
  EXPECT_EQ(Heading(1, 0), "");
  EXPECT_EQ(DataSetAge(0), 0);
  EXPECT_TRUE(IsDataSetUsed(0));
  // A free entry of zeros also reads as age 0, so the age alone cannot tell it from the newest
  // data set. The lookup by age below must skip such entries as well.
  for (unsigned v = 1; v < 12; ++v) EXPECT_FALSE(IsDataSetUsed(v)) << v;
  EXPECT_EQ(DataSetWithAge(0), 0);
}

struct WrittenCase {
  const char* name;
  std::size_t indexByte;   // a byte of entry 3's index entry set to 1, or none
  std::size_t recordByte;  // a byte of entry 3's record set to 1, or none
  bool used;
};

// Entry 3 has the age 0 of a newest data set; whether anything was ever
// written into it decides whether it is one.
TEST_F(DataSetsTest, AnEntryOfNothingButZerosIsFree) {
  // Offset 0 is a real byte, so "no byte" needs a value that no offset can have.
  constexpr std::size_t kNone = SIZE_MAX;
  const WrittenCase cases[] = {
      {"never written", kNone, kNone, false},
      {"a heading line", 1, kNone, true},
      {"the last heading byte", dset::kIndexEntrySize - 1, kNone, true},
      {"empty headings, a record", kNone, dset::kPin, true},
      {"empty headings, the last record byte", kNone, dset::kRecordSize - 1, true},
  };
  // SetUp runs once per test, not per case. The image is reset in each pass because the save at
  // the end of a case would otherwise leave entries in use for the next one.
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    gImage = RegisterImage{};
    if (c.indexByte != kNone) Entry(3)[c.indexByte] = 1;
    if (c.recordByte != kNone) Record(3)[c.recordByte] = 1;
    for (unsigned v = 0; v < 12; ++v) EXPECT_EQ(IsDataSetUsed(v), c.used && v == 3) << v;
    // The result -1 means that no data set in use has this age.
    EXPECT_EQ(DataSetWithAge(0), c.used ? 3 : -1);

    // A save ages what is in use and takes the first free entry.
    SetHeadings("NEU");
    SaveDataSet();
    EXPECT_EQ(DataSetWithAge(0), 0);
    // If entry 3 was in use, the save raised its age from 0 to 1 and entry 0 became the newest. If
    // it was free it was not aged, and no data set has the age 1.
    EXPECT_EQ(DataSetWithAge(1), c.used ? 3 : -1);
  }
}

TEST_F(DataSetsTest, SameHeadingsOverwriteTheirRecordInPlace) {
  SetHeadings("HAUS A");
  SetPin(1111);
  SaveDataSet();
  SetHeadings("HAUS B");
  SetPin(2222);
  SaveDataSet();

  // Same lines up to their NUL; what follows the NUL does not count.
  SetHeadings("HAUS A");
  // "HAUS A" ends with its NUL at index 6, so index 20 lies behind the text. The third line is
  // empty and ends at index 0, which puts its index 5 behind the text as well.
  ProgrammingBytes(prog::kHeadingLines)[20] = 'X';
  ProgrammingBytes(prog::kHeadingLines + 2 * prog::kTextSize)[5] = 'Y';
  SetPin(3333);
  std::array<uint8_t, dset::kIndexEntrySize> indexBefore{};
  std::memcpy(indexBefore.data(), Entry(0), indexBefore.size());
  SaveDataSet();

  // Overwriting does not make a data set the newest again: HAUS A keeps the age 1 that the save of
  // HAUS B gave it. The unchanged index entry also shows that the stray bytes behind the NUL were
  // not copied into it.
  EXPECT_EQ(DataSetAge(0), 1);
  EXPECT_EQ(DataSetAge(1), 0);
  EXPECT_EQ(LoadU16(Record(0) + dset::kPin), 3333);
  EXPECT_EQ(LoadU16(Record(1) + dset::kPin), 2222);
  EXPECT_EQ(0, std::memcmp(indexBefore.data(), Entry(0), indexBefore.size()));
}

TEST_F(DataSetsTest, ThirteenthHeadingSetReusesTheOldestEntry) {
  for (unsigned n = 0; n < 13; ++n) {
    SetHeadings(("MIETER " + std::to_string(n)).c_str());
    SetPin(static_cast<uint16_t>(1000 + n));
    SaveDataSet();
    // Saves 0 to 11 fill the entries in order. With the thirteenth, n = 12, entry 0 has the
    // highest age and is taken again: 12 % 12 = 0.
    const unsigned newest = n % 12;
    EXPECT_EQ(DataSetWithAge(0), static_cast<int>(newest)) << n;
    EXPECT_EQ(LoadU16(Record(newest) + dset::kPin), 1000 + n);
  }
  EXPECT_EQ(Ages(), (std::array<int, 12>{0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Heading(0, 0), "MIETER 12");
  EXPECT_EQ(Heading(1, 0), "MIETER 1");
}

TEST_F(DataSetsTest, AgesAreSignedBytes) {
  FreeAllDataSets();
  Entry(0)[0] = 0xFF;  // -1: in use
  Entry(1)[0] = 0x80;  // -128: in use
  SetDeviceText(Entry(1) + 1, prog::kTextSize, "ALT");
  Entry(2)[0] = 11;   // ages out by this save and becomes the target
  Entry(3)[0] = 127;  // free
  SetHeadings("NEU");
  SaveDataSet();
  // Ages in use go up by one: -1 becomes 0 and -128 becomes -127. The 11 becomes 12 and is free,
  // so entry 2 is the first free one and restarts at 0. Free entries are not aged, so 127 stays
  // and does not wrap round. Two entries now share the age 0.
  EXPECT_EQ(Ages(), (std::array<int, 12>{0, -127, 0, 127, 12, 12, 12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(Heading(2, 0), "NEU");
  EXPECT_TRUE(IsDataSetUsed(1));
  EXPECT_FALSE(IsDataSetUsed(3));

  // An entry with a negative age is found by its heading lines like any other.
  SetHeadings("ALT");
  SetPin(4242);
  SaveDataSet();
  EXPECT_EQ(DataSetAge(1), -127);
  EXPECT_EQ(LoadU16(Record(1) + dset::kPin), 4242);
}

TEST_F(DataSetsTest, RecordHoldsEachFieldAtItsOffset) {
  FillProgramming();
  SetHeadings("HAUS A");
  SaveDataSet();
  const uint8_t* record = Record(0);
  struct Field {
    std::size_t offset;
    unsigned value;
  };
  // The table mostly probes the last element of each array, where a wrong element size adds up to
  // the largest error. The factors are the sizes within a record: 31 bytes per article, 30 per
  // combination, 16 per price-level text, 18 per operator and 6 for three prices.
  const Field fields[] = {
      {dset::kKeyBeep, 11},
      {dset::kFreeReceipts, 12},
      {dset::kTurboMode, 13},
      {dset::kAutoPrintList, 14},
      {dset::kShowSum, 15},
      {dset::kBaseCurrency, 'E'},
      {dset::kSecondCurrency + 2, 'F'},
      {dset::kSecondCurrency + 3, 0},
      {dset::kKeyMap, 29},
      {dset::kKeyMap + 29, 0},
      // article 29: name, counter index, flags, valid prices
      {dset::kArticles + 31 * 29, 'A'},
      {dset::kArticles + 31 * 29 + 9, '9'},
      {dset::kArticles + 31 * 29 + 28, 129},
      {dset::kArticles + 31 * 29 + 29, 229},
      {dset::kArticles + 31 * 29 + 30, 29 % 8},
      // combination of article 29: name, has combination, flags
      {dset::kCombinations + 30 * 29 + 7, '9'},
      {dset::kCombinations + 30 * 29 + 28, 1},
      {dset::kCombinations + 30 * 29 + 29, 79},
      // price-level text 2: text, level-used byte, unused byte
      {dset::kPriceLevelTexts + 32 + 6, '2'},
      {dset::kPriceLevelTexts + 32 + 14, 1},
      {dset::kPriceLevelTexts + 32 + 15, 0xA2},
      // operator 11: name, key number, price level, mode, privilege
      {dset::kOperators + 18 * 11 + 10, '1'},
      {dset::kOperators + 18 * 11 + 14, 12},
      {dset::kOperators + 18 * 11 + 15, 2},
      {dset::kOperators + 18 * 11 + 16, 2},
      {dset::kOperators + 18 * 11 + 17, 51},
      {dset::kCommission, 1250 & 0xFF},
      {dset::kCommission + 1, 1250 >> 8},
      {dset::kPin, 4711 & 0xFF},
      {dset::kPin + 1, 4711 >> 8},
      // price of article 29 level 2 = 29002, combination price 60029
      {dset::kPrices + 6 * 29 + 4, 29002 & 0xFF},
      {dset::kPrices + 6 * 29 + 5, 29002 >> 8},
      {dset::kCombinationPrices + 58, 60029 & 0xFF},
      {dset::kCombinationPrices + 59, 60029 >> 8},
      {dset::kExchangeRate, 4},
      {dset::kExchangeRate + 3, 1},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(record[field.offset], field.value) << "record byte " << field.offset;
  }
}

TEST_F(DataSetsTest, LoadRestoresTheSavedProgrammingData) {
  FillProgramming();
  SetHeadings("HAUS A", "AM SEE", "TEL 123");
  // These copies are what the load has to bring back. They are taken before the working set is
  // cleared, and the headings must already be set by then.
  const auto programming = gImage.working.programming;
  const auto priceTable = gImage.working.priceTable;
  const auto pinArea = gImage.working.pinArea;
  const auto device = gImage.deviceMemory;
  SaveDataSet();

  // Start from cleared data: everything outside the data set stays as it is,
  // and the operators keep their clearing times.
  gImage.working = WorkingSet{};
  FillFieldsOutsideTheDataSet();
  // The expected data starts as the saved state and then takes over the fields outside the data
  // set from the refilled working set. Comparing whole arrays afterwards finds stray writes as
  // well as missing ones.
  auto expectedProgramming = programming;
  const auto outside = gImage.working.programming;
  for (std::size_t i : {prog::kPowerUpMarker, prog::kCurrentOperator, prog::kCurrentOperator + 1,
                        prog::kCurrentOperator + 2, prog::kDataPresent, prog::kPriceChangeWarning}) {
    expectedProgramming[i] = outside[i];
  }
  std::memcpy(expectedProgramming.data() + prog::kTaxNumber, outside.data() + prog::kTaxNumber, 28);
  for (unsigned a = 0; a < 30; ++a) {
    for (std::size_t f : {art::kQuantity, art::kActive, art::kNameLength, art::kOwnIndex}) {
      const std::size_t at = prog::kArticles + prog::kArticleRecordSize * a + f;
      expectedProgramming[at] = outside[at];
    }
  }
  // Only the bytes in front of the clearing time are cleared. The record has no clearing times, so
  // the full comparison at the end passes only if the load leaves them as they are.
  for (unsigned o = 0; o < 12; ++o) std::memset(DeviceOperator(o), 0, op::kClearingTime);
  // The heading is changed in the index entry after the save. The load must deliver "HAUS B",
  // which shows that headings are taken from the index; offset 5 is the letter behind "HAUS ".
  SetDeviceText(Entry(0) + 1, prog::kTextSize, "HAUS B");
  expectedProgramming[prog::kHeadingLines + 5] = 'B';

  LoadDataSet(0);

  EXPECT_EQ(gImage.working.programming, expectedProgramming);
  EXPECT_EQ(gImage.working.priceTable, priceTable);  // all three copies of every price
  auto expectedPinArea = pinArea;                    // PIN and commission, three copies each
  WriteTripleU16(expectedPinArea.data() + kVouchersInArea, 99);
  EXPECT_EQ(gImage.working.pinArea, expectedPinArea);
  EXPECT_EQ(ExchangeRate(), 0x01020304u);
  EXPECT_EQ(0, std::memcmp(DeviceOperator(0), device.data() + mem::kOperatorRecords, mem::kOperatorRecordSize * 15));
}

TEST_F(DataSetsTest, OutOfRangeEntriesChangeNothing) {
  FillProgramming();
  SetHeadings("HAUS A");
  SaveDataSet();
  // Entry 12 is the first number past the end. The copy covers the whole image, so that a load
  // that reaches beyond the store is seen in whichever area it would have changed.
  const auto before = gImage;
  LoadDataSet(12);
  LoadDataSet(255);
  EXPECT_EQ(gImage.deviceMemory, before.deviceMemory);
  EXPECT_EQ(gImage.dataSetStore, before.dataSetStore);
  EXPECT_EQ(gImage.working.programming, before.working.programming);
  EXPECT_EQ(gImage.working.pinArea, before.working.pinArea);
  EXPECT_EQ(gImage.working.priceTable, before.working.priceTable);
  EXPECT_EQ(gImage.working.slots[0].record, before.working.slots[0].record);
  EXPECT_FALSE(IsDataSetUsed(12));
  EXPECT_EQ(DataSetHeadingLine(12, 0), nullptr);
  EXPECT_EQ(DataSetHeadingLine(0, 3), nullptr);
}

}  // namespace
}  // namespace ferli
