// SPDX-License-Identifier: GPL-3.0-or-later
#include "majority_repair.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "little_endian.h"
#include "memory_areas.h"

namespace ferli {
namespace {

// Plants values stored as three copies in a row into the global gImage, runs MajorityRepair and
// checks which value all three copies hold afterwards and by how much the repair count rose.
// Counter entries are planted in deviceMemory, where the repair finds them, while system block and
// programming values are voted in the working set. The load and store helpers take a width, so the
// same checks serve copies of one, two and four bytes. The tests share gImage, so it is cleared
// before each of them, and the voting test clears it again between its cases.
class MajorityRepairTest : public testing::Test {
 protected:
  void SetUp() override { gImage = RegisterImage{}; }

  static uint32_t RepairCount() { return LoadU32(SystemBytes(sys::kRepairCount)); }

  // Works out the address from the start of the table and its strides without a range check, so
  // callers must keep to operators 0 to 14, articles 0 to 29 and columns 0 to 3.
  static uint8_t* DeviceCounter(unsigned o, unsigned a, unsigned c) {
    return gImage.deviceMemory.data() + mem::kCounterTable + mem::kCountersPerOperator * o +
           mem::kCountersPerArticle * a + mem::kCounterEntrySize * c;
  }
};

// A width other than 1 or 2 is read as four bytes.
uint32_t LoadOf(const uint8_t* at, std::size_t width) {
  return width == 1 ? at[0] : width == 2 ? LoadU16(at) : LoadU32(at);
}

void StoreOf(uint8_t* at, std::size_t width, uint32_t value) {
  if (width == 1) {
    at[0] = static_cast<uint8_t>(value);
  } else if (width == 2) {
    StoreU16(at, static_cast<uint16_t>(value));
  } else {
    StoreU32(at, value);
  }
}

// The copies follow one another without a gap: at width 4 they start at bytes 0, 4 and 8, and the
// triple covers 12 bytes.
void StoreTriple(uint8_t* at, std::size_t width, uint32_t a, uint32_t b, uint32_t c) {
  StoreOf(at, width, a);
  StoreOf(at + width, width, b);
  StoreOf(at + 2 * width, width, c);
}

void ExpectTriple(const uint8_t* at, std::size_t width, uint32_t value) {
  EXPECT_EQ(LoadOf(at, width), value);
  EXPECT_EQ(LoadOf(at + width, width), value);
  EXPECT_EQ(LoadOf(at + 2 * width, width), value);
}

// The byte repeated over a value of the given width.
uint32_t Pattern(uint8_t byte, std::size_t width) {
  uint32_t value = 0;
  // For 0x22 at width 2 the value grows from 0x22 to 0x2222.
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | byte;
  return value;
}

// A triple counts as one repair however many copies are rewritten: 7, 8, 9 becomes 7, 7, 7 and
// still adds 1.
struct Vote {
  uint32_t a, b, c;
  uint32_t result;
  uint32_t repairs;
};

// Two agreeing copies outvote the first; otherwise the first copy wins.
const Vote kVotes[] = {
    {7, 9, 9, 9, 1}, {7, 9, 7, 7, 1}, {7, 8, 9, 7, 1}, {7, 7, 9, 7, 1}, {7, 7, 7, 7, 0},
};

TEST_F(MajorityRepairTest, VotesASystemBlockTripleAndACounterEntry) {
  for (const Vote& vote : kVotes) {
    SCOPED_TRACE(testing::Message() << vote.a << "," << vote.b << "," << vote.c);
    gImage = RegisterImage{};
    // Starting at 100 shows that the repair adds to the stored count and does not restart it: 7,
    // 9, 9 leads to 101.
    StoreU32(SystemBytes(sys::kRepairCount), 100);
    StoreTriple(SystemBytes(sys::kDeviceNumber), 2, vote.a, vote.b, vote.c);
    MajorityRepair();
    ExpectTriple(SystemBytes(sys::kDeviceNumber), 2, vote.result);
    EXPECT_EQ(RepairCount(), 100 + vote.repairs);

    gImage = RegisterImage{};
    StoreTriple(DeviceCounter(14, 29, 3), 2, vote.a, vote.b, vote.c);
    MajorityRepair();
    ExpectTriple(DeviceCounter(14, 29, 3), 2, vote.result);
    // The voted entry must also have reached the working set, not just deviceMemory.
    ExpectTriple(CounterEntryBytes(14, 29, 3), 2, vote.result);
    EXPECT_EQ(RepairCount(), vote.repairs);
  }
}

TEST_F(MajorityRepairTest, DemoBookingsAreUndoneAndDemoModeEnds) {
  // Demo mode on, and three units booked into the first copy only.
  WriteTripleU8(SystemBytes(sys::kDemoMode), 1);
  // The system block exists in both places, so demo mode has to end in deviceMemory as well as in
  // the working set.
  gImage.deviceMemory[mem::kSystemBlock + sys::kDemoMode] = 1;
  // The two copies still holding 10 outvote the booked 13, which is what takes the demo units
  // back.
  StoreTriple(DeviceCounter(3, 5, 0), 2, 13, 10, 10);
  MajorityRepair();
  ExpectTriple(SystemBytes(sys::kDemoMode), 1, 0);
  ExpectTriple(gImage.deviceMemory.data() + mem::kSystemBlock + sys::kDemoMode, 1, 0);
  ExpectTriple(DeviceCounter(3, 5, 0), 2, 10);
  EXPECT_EQ(RepairCount(), 1u);  // switching demo mode off is no repair
}

TEST_F(MajorityRepairTest, EveryTripleIsVotedWithItsOwnWidthAndNothingElseChanges) {
  struct Triple {
    uint8_t* at;
    std::size_t width;
  };
  std::vector<Triple> triples = {
      {ProgrammingBytes(prog::kCurrentPriceLevel), 1},
      {ProgrammingBytes(prog::kCurrentOperator), 1},
      {gImage.working.pinArea.data() + (mem::kPin - mem::kPinArea), 2},
      {gImage.working.pinArea.data() + (mem::kVoucherCounter - mem::kPinArea), 2},
      {gImage.working.pinArea.data() + (mem::kCommission - mem::kPinArea), 2},
  };
  for (const std::size_t offset : {8u, 11u, 14u, 17u, 23u}) triples.push_back({SystemBytes(offset), 1});
  for (const std::size_t offset : {262u, 268u, 274u, 280u, 286u, 292u}) {
    triples.push_back({SystemBytes(offset), 2});
  }
  for (const std::size_t offset : {470u, 482u, 494u, 506u, 518u, 530u, 542u, 554u}) {
    triples.push_back({SystemBytes(offset), 4});
  }
  for (unsigned a = 0; a < 30; ++a) {
    for (unsigned level = 0; level < 3; ++level) triples.push_back({PriceBytes(a, level), 2});
    triples.push_back({CombinationPriceBytes(a), 2});
  }
  for (unsigned o = 0; o < 15; ++o) {
    for (unsigned a = 0; a < 30; ++a) {
      // With these 1800 counter entries the list holds 1944 triples: 5 named ones, 19 in the
      // system block, 120 prices and the counters.
      for (unsigned c = 0; c < 4; ++c) triples.push_back({DeviceCounter(o, a, c), 2});
    }
  }

  // Three different copies in every byte: the first copy must win, and a
  // triple voted with the wrong width or at the wrong offset comes out mixed.
  for (const Triple& t : triples) {
    // A two-byte triple lies in memory as 11 11 22 22 33 33. Voted one byte wide, its first half
    // would become 11 and its second half 33, which ExpectTriple notices.
    StoreTriple(t.at, t.width, Pattern(0x11, t.width), Pattern(0x22, t.width), Pattern(0x33, t.width));
  }
  // Bytes around and between the triples that are not voted.
  StoreU32(SystemBytes(sys::kRepairCount), 7);
  // Offsets 26, 298 and 566 lie directly behind the last triple of one, two and four bytes, so a
  // loop that runs one triple too far changes them.
  const std::array<std::size_t, 5> untouched = {0, 26, 298, 442, 566};
  for (const std::size_t offset : untouched) StoreTriple(SystemBytes(offset), 1, 1, 2, 3);
  StoreTriple(ProgrammingBytes(prog::kSavedFreeOperator), 1, 1, 2, 3);
  // The snapshot has to follow the planting, or the untouched bytes would be compared with zeros.
  const auto before = gImage;

  MajorityRepair();

  for (const Triple& t : triples) {
    ExpectTriple(t.at, t.width, Pattern(0x11, t.width));
  }
  // One repair for each planted triple: 7 + 1944 = 1951. A skipped triple, or one voted twice
  // after a partial repair, would shift the sum.
  EXPECT_EQ(RepairCount(), 7u + triples.size());
  for (const std::size_t offset : untouched) {
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(*SystemBytes(offset + i), before.working.systemBlock[offset + i]) << offset + i;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(*ProgrammingBytes(prog::kSavedFreeOperator + i),
              before.working.programming[prog::kSavedFreeOperator + i]);
  }
}

}  // namespace
}  // namespace ferli
