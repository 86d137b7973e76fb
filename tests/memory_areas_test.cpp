// SPDX-License-Identifier: GPL-3.0-or-later
// Area transfer between DeviceMemory and the WorkingSet: each area moves
// exactly its own bytes, in both directions, and nothing around it.
#include "memory_areas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "little_endian.h"
#include "programming_accessors.h"

namespace ferli {
namespace {

// One stretch of DeviceMemory and the WorkingSet bytes that mirror it.
struct Span {
  std::size_t device;
  std::size_t size;
  // Called while the test runs, not when the case table is built; WorkingOffset turns the returned
  // address into an index.
  uint8_t* (*working)();  // first WorkingSet byte of the stretch
};

struct AreaCase {
  const char* name;
  Area area;
  // Handed to TransferArea as they are; areas that take no index get zeros.
  unsigned o, a, c;
  // An empty list means that the transfer must change nothing, as for an operator, article or
  // column out of range.
  std::vector<Span> spans;
  // When false, the spans are still listed, but a load must leave their working bytes as they
  // were.
  bool loads = true;
  bool saves = true;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

WorkingSet& W() { return gImage.working; }
uint8_t* WorkingBytes() { return reinterpret_cast<uint8_t*>(&gImage.working); }

// Gives the position within the WorkingSet, so that one flag per byte can record what an area may
// touch.
std::size_t WorkingOffset(uint8_t* (*working)()) { return static_cast<std::size_t>(working() - WorkingBytes()); }

// Distinct patterns, so that a byte copied from the wrong place shows.
void FillDevice() {
  for (std::size_t i = 0; i < gImage.deviceMemory.size(); ++i) {
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 becomes 1 and byte
    // 256 becomes 2, where i * 7 + 1 alone would give 1 for both.
    gImage.deviceMemory[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
  }
}
void FillWorking() {
  // Differs from the device pattern at the same index, 5 against 1 at byte 0, so a transfer
  // becomes visible on either side.
  for (std::size_t i = 0; i < sizeof(WorkingSet); ++i) WorkingBytes()[i] = static_cast<uint8_t>(i * 13 + 5);
}

class AreaTransfer : public ::testing::TestWithParam<AreaCase> {
 protected:
  void SetUp() override { gImage = RegisterImage{}; }
};

TEST_P(AreaTransfer, LoadCopiesOnlyItsOwnBytes) {
  const AreaCase& c = GetParam();
  FillDevice();
  FillWorking();
  // Taken after both fills, so it holds the state just before the transfer.
  const RegisterImage before = gImage;
  TransferArea(c.area, kLoad, c.o, c.a, c.c);
  EXPECT_EQ(gImage.deviceMemory, before.deviceMemory);

  std::vector<bool> inArea(sizeof(WorkingSet), false);
  for (const Span& s : c.spans) {
    const std::size_t w = WorkingOffset(s.working);
    for (std::size_t i = 0; i < s.size; ++i) {
      // Where the area does not load, the flag stays false and the loop below demands that these
      // bytes are unchanged.
      inArea[w + i] = c.loads;
      if (c.loads) {
        ASSERT_EQ(WorkingBytes()[w + i], gImage.deviceMemory[s.device + i]) << "device byte " << s.device + i;
      }
    }
  }
  const auto* old = reinterpret_cast<const uint8_t*>(&before.working);
  // Covers the whole WorkingSet, so a write into a neighbouring area or another operator's slot
  // fails here.
  for (std::size_t i = 0; i < sizeof(WorkingSet); ++i) {
    if (!inArea[i]) {
      ASSERT_EQ(WorkingBytes()[i], old[i]) << "working byte " << i << " changed";
    }
  }
}

TEST_P(AreaTransfer, SaveWritesOnlyItsOwnBytes) {
  const AreaCase& c = GetParam();
  FillDevice();
  FillWorking();
  const RegisterImage before = gImage;
  TransferArea(c.area, kSave, c.o, c.a, c.c);
  // A save must not alter its source. TenantTexts advances its index when saved, so it has a test
  // of its own instead of a row in the table.
  EXPECT_EQ(std::memcmp(&gImage.working, &before.working, sizeof(WorkingSet)), 0);

  std::vector<bool> inArea(gImage.deviceMemory.size(), false);
  for (const Span& s : c.spans) {
    const std::size_t w = WorkingOffset(s.working);
    for (std::size_t i = 0; i < s.size; ++i) {
      inArea[s.device + i] = c.saves;
      if (c.saves) {
        ASSERT_EQ(gImage.deviceMemory[s.device + i], WorkingBytes()[w + i]) << "device byte " << s.device + i;
      }
    }
  }
  for (std::size_t i = 0; i < gImage.deviceMemory.size(); ++i) {
    if (!inArea[i]) {
      ASSERT_EQ(gImage.deviceMemory[i], before.deviceMemory[i]) << "device byte " << i << " changed";
    }
  }
  // The data set store lies outside deviceMemory, so the loop above would not notice a write to
  // it.
  EXPECT_EQ(gImage.dataSetStore, before.dataSetStore);
}

// The offset is a template argument because Span holds a plain function pointer, which cannot
// carry a value; each offset makes a function of its own.
template <std::size_t Offset>
uint8_t* ProgrammingAt() {
  return W().programming.data() + Offset;
}
template <std::size_t Offset>
uint8_t* PinAreaAt() {
  return W().pinArea.data() + Offset;
}
template <std::size_t Offset>
uint8_t* SystemAt() {
  return W().systemBlock.data() + Offset;
}
uint8_t* PriceTable() { return W().priceTable.data(); }
uint8_t* Rate() { return W().exchangeRate.data(); }
template <unsigned Slot>
uint8_t* RecordOf() {
  return W().slots[Slot].record.data();
}
// The offset counts from the start of the slot's own counters, so it leaves out the operator:
// article 29, column 3 is 24 * 29 + 18 = 714.
template <unsigned Slot, std::size_t Offset>
uint8_t* CountersOf() {
  return W().slots[Slot].counters.data() + Offset;
}
template <unsigned Slot>
uint8_t* TotalsOf() {
  return W().slots[Slot].totals.data();
}

// An entry takes 6 bytes, four columns make 24 and 30 articles make 720. The last one, Counter(14,
// 29, 3), is 2674 + 10080 + 696 + 18 = 13468 and ends at 13474, where the price table begins.
constexpr std::size_t Counter(unsigned o, unsigned a, unsigned c) { return 2674 + 720 * o + 24 * a + 6 * c; }

// Operators 0 to 11 share slot 0, while 12, 13 and 14 have slots 1, 2 and 3. The offsets are
// written out as numbers, so a changed layout constant shows up here. The cases with no span sit
// just past a limit: unchecked, article 30 or column 4 of article 29 would reach 3394, the first
// counter of the next operator. Case names become part of the test names, so they must be unique
// and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Areas, AreaTransfer,
    ::testing::Values(
        AreaCase{
            "programming", Area::ProgrammingData, 0, 0, 0, {{0, 2257, ProgrammingAt<0>}, {13474, 720, PriceTable}}},
        AreaCase{"marker", Area::PowerUpMarker, 0, 0, 0, {{0, 1, ProgrammingAt<0>}}},
        AreaCase{"key_beep", Area::KeyBeep, 0, 0, 0, {{12, 1, ProgrammingAt<12>}}},
        AreaCase{"pin_area", Area::PinArea, 0, 0, 0, {{2648, 20, PinAreaAt<0>}}},
        AreaCase{"commission", Area::Commission, 0, 0, 0, {{2660, 6, PinAreaAt<12>}}},
        AreaCase{"operator_0", Area::OperatorRecord, 0, 0, 0, {{2257, 24, RecordOf<0>}}},
        AreaCase{"operator_11", Area::OperatorRecord, 11, 0, 0, {{2257 + 24 * 11, 24, RecordOf<0>}}},
        AreaCase{"operator_12", Area::OperatorRecord, 12, 0, 0, {{2257 + 24 * 12, 24, RecordOf<1>}}},
        AreaCase{"operator_13", Area::OperatorRecord, 13, 0, 0, {{2257 + 24 * 13, 24, RecordOf<2>}}},
        AreaCase{"operator_14", Area::OperatorRecord, 14, 0, 0, {{2257 + 24 * 14, 24, RecordOf<3>}}},
        AreaCase{"operator_15", Area::OperatorRecord, 15, 0, 0, {}},
        AreaCase{"counter_0_0_0", Area::CounterEntry, 0, 0, 0, {{Counter(0, 0, 0), 6, CountersOf<0, 0>}}},
        AreaCase{"counter_7_29_3", Area::CounterEntry, 7, 29, 3, {{Counter(7, 29, 3), 6, CountersOf<0, 24 * 29 + 18>}}},
        AreaCase{"counter_12_1_2", Area::CounterEntry, 12, 1, 2, {{Counter(12, 1, 2), 6, CountersOf<1, 36>}}},
        AreaCase{
            "counter_14_29_3", Area::CounterEntry, 14, 29, 3, {{Counter(14, 29, 3), 6, CountersOf<3, 24 * 29 + 18>}}},
        AreaCase{"counter_article_30", Area::CounterEntry, 0, 30, 0, {}},
        AreaCase{"counter_column_4", Area::CounterEntry, 0, 29, 4, {}},
        AreaCase{"counter_operator_15", Area::CounterEntry, 15, 0, 0, {}},
        AreaCase{"totals_0", Area::OperatorTotals, 0, 0, 0, {{14194, 36, TotalsOf<0>}}},
        AreaCase{"totals_13", Area::OperatorTotals, 13, 0, 0, {{14194 + 36 * 13, 36, TotalsOf<2>}}},
        AreaCase{"totals_14", Area::OperatorTotals, 14, 0, 0, {{14194 + 36 * 14, 36, TotalsOf<3>}}},
        AreaCase{"totals_15", Area::OperatorTotals, 15, 0, 0, {}},
        AreaCase{"exchange_rate", Area::ExchangeRate, 0, 0, 0, {{14746, 4, Rate}}},
        AreaCase{"system_block", Area::SystemBlock, 0, 0, 0, {{14750, 698, SystemAt<0>}}},
        AreaCase{"tenant_index", Area::TenantIndex, 0, 0, 0, {{14757, 1, SystemAt<7>}}},
        AreaCase{"journal_count", Area::JournalCount, 0, 0, 0, {{15030, 8, SystemAt<280>}}, false, true}),
    [](const ::testing::TestParamInfo<AreaCase>& param) { return std::string(param.param.name); });

// Numbers above 14 give slot 2, the slot of operator 13, so a slot number does not prove that the
// operator exists.
TEST(AreaTransferTest, SlotOfOperatorNumbers) {
  const struct {
    unsigned o, slot;
  } cases[] = {{0, 0}, {5, 0}, {11, 0}, {12, 1}, {13, 2}, {14, 3}, {15, 2}, {255, 2}, {100000, 2}};
  for (const auto& c : cases) EXPECT_EQ(SlotOf(c.o), c.slot) << c.o;
}

TEST(AreaTransferTest, TenantTextsMoveTheirBytesAndTheSaveAdvancesTheIndex) {
  gImage = RegisterImage{};
  FillDevice();
  const auto before = gImage.deviceMemory;
  LoadArea(Area::TenantTexts);
  // The texts begin at offset 118 of the system block, 14750 + 118 = 14868 in the device, and end
  // before offset 258.
  EXPECT_EQ(std::memcmp(SystemBytes(118), before.data() + 14868, 140), 0);
  // The device pattern is not zero next to the texts, so a copy one byte too long on either side
  // would show.
  EXPECT_EQ(*SystemBytes(117), 0);
  EXPECT_EQ(*SystemBytes(258), 0);
  EXPECT_EQ(*SystemBytes(7), 0);  // the load leaves the index alone

  std::memset(SystemBytes(118), 'T', 140);
  *SystemBytes(7) = 0;
  // The index runs from 0 to 4 and then starts again, and each save stores the new value in both
  // places.
  for (const int next : {1, 2, 3, 4, 0, 1}) {
    SaveArea(Area::TenantTexts);
    EXPECT_EQ(*SystemBytes(7), next);
    EXPECT_EQ(gImage.deviceMemory[14757], next);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    // After six saves, the index byte and the 140 text bytes are all that may differ.
    if (i == 14757 || (i >= 14868 && i < 15008)) continue;
    ASSERT_EQ(gImage.deviceMemory[i], before[i]) << "device byte " << i;
  }
  EXPECT_EQ(gImage.deviceMemory[14868], 'T');
  EXPECT_EQ(gImage.deviceMemory[15007], 'T');
}

TEST(AreaTransferTest, ReportNumberModes) {
  gImage = RegisterImage{};
  // The report number lies at offset 554 of the system block, 14750 + 554 = 15304, as three copies
  // of four bytes.
  uint8_t* device = gImage.deviceMemory.data() + 15304;
  WriteTripleU32(device, 41);
  // Differs from the 41 in the device, so the direction of the transfer can be told from the
  // result.
  WriteTripleU32(SystemBytes(sys::kReportNumber), 99);

  // the save form loads as well: the memory holds the report number
  TransferArea(Area::ReportNumber, kSave);
  EXPECT_EQ(LoadU32(SystemBytes(sys::kReportNumber)), 41u);
  EXPECT_EQ(LoadU32(device + 8), 41u);

  TransferArea(Area::ReportNumber, kReportNumberAdvance);
  // Advance and set-to-one change the working set and the device together, so no separate save is
  // needed to keep the new number.
  for (const uint8_t* at : {SystemBytes(sys::kReportNumber), device}) {
    EXPECT_EQ(LoadU32(at), 42u);
    EXPECT_EQ(LoadU32(at + 4), 42u);
    EXPECT_EQ(LoadU32(at + 8), 42u);
  }
  TransferArea(Area::ReportNumber, kReportNumberSetOne);
  for (const uint8_t* at : {SystemBytes(sys::kReportNumber), device}) {
    EXPECT_EQ(LoadU32(at), 1u);
    EXPECT_EQ(LoadU32(at + 8), 1u);
  }
  EXPECT_EQ(device[12], 0);  // the byte behind it
  EXPECT_EQ(device[-1], 0);

  WriteTripleU32(device, 7);
  TransferArea(Area::ReportNumber, kLoad);
  EXPECT_EQ(LoadU32(SystemBytes(sys::kReportNumber)), 7u);
  // an unknown mode does nothing
  TransferArea(Area::ReportNumber, 9);
  // An advance would have given 8 and a set 1.
  EXPECT_EQ(LoadU32(SystemBytes(sys::kReportNumber)), 7u);
}

TEST(AreaTransferTest, JournalCountIsNeverLoaded) {
  gImage = RegisterImage{};
  // The device holds 500, so the 0 read below shows that the load did not take it over. The
  // journal_count case above covers the save, which does write it.
  WriteTripleU16(gImage.deviceMemory.data() + 15030, 500);
  LoadArea(Area::JournalCount);
  EXPECT_EQ(JournalCount(), 0);
}

// ---- accessors of the desktop ------------------------------------------------

TEST(ProgrammingAccessors, ActOnTheWorkingSetAndIgnoreIndexesOutOfRange) {
  gImage = RegisterImage{};
  SetCommission(12000);
  // SetCommission limits the value to 10000 and writes all three copies, at offsets 12, 14 and 16
  // of the PIN area.
  EXPECT_EQ(LoadU16(W().pinArea.data() + 12), 10000);
  EXPECT_EQ(LoadU16(W().pinArea.data() + 14), 10000);
  EXPECT_EQ(LoadU16(W().pinArea.data() + 16), 10000);
  SetCommission(1250);
  EXPECT_EQ(GetCommission(), 1250);

  PutArticleOnKey(3, 7);
  EXPECT_EQ(ArticleOnKey(3), 7u);
  PutArticleOnKey(3, 31);  // no such article
  PutArticleOnKey(30, 5);  // no such key
  // A rejected article leaves the earlier assignment in place and does not clear the key.
  EXPECT_EQ(ArticleOnKey(3), 7u);
  EXPECT_EQ(*ProgrammingBytes(prog::kKeyMap + 29), 0);
  EXPECT_EQ(*ProgrammingBytes(prog::kKeyMap + 30), 0);  // the first currency byte
  PutArticleOnKey(3, 30);
  EXPECT_EQ(ArticleOnKey(3), 30u);
  EXPECT_EQ(ArticleOnKey(35), 30u);

  // These accessors answer an index out of range with a null pointer, which callers must check.
  // For operator records that already begins at 12, although operators 12 to 14 have records in
  // the device.
  EXPECT_EQ(OperatorRecordOf(12), nullptr);
  EXPECT_EQ(PriceLevelText(3), nullptr);
  EXPECT_EQ(CurrencyName(2), nullptr);
  EXPECT_EQ(LandlordText(3), nullptr);
  EXPECT_EQ(HeadingLine(3), nullptr);
  EXPECT_EQ(GetVatPercent(), 0u);

  // the operator accessor loads the operator into slot 0
  gImage.deviceMemory[2257 + 24 * 11] = 'K';
  EXPECT_EQ(OperatorRecordOf(11), W().slots[0].record.data());
  // The letter was planted in the device alone, so finding it in slot 0 proves that the accessor
  // loaded the record. Asking for another operator below 12 reuses the same slot.
  EXPECT_EQ(W().slots[0].record[0], 'K');

  // nothing of it reached the memory
  for (std::size_t i = 0; i < gImage.deviceMemory.size(); ++i) {
    // This byte was planted by the test itself. The rest must still be zero, because the setters
    // change the working set and leave saving to the caller.
    if (i == 2257 + 24 * 11) continue;
    ASSERT_EQ(gImage.deviceMemory[i], 0) << "device byte " << i;
  }
}

}  // namespace
}  // namespace ferli
