// SPDX-License-Identifier: GPL-3.0-or-later
#include "majority_repair.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "little_endian.h"
#include "memory_areas.h"

namespace ferli {

namespace {

// Compares the three copies of a stored value and rewrites the ones that lose the vote.
// MajorityRepair passes the address and width of a value to Repair, which lets RepairTriple vote
// and raises the repair count after a correction. LoadWidth and StoreWidth let one vote serve 1, 2
// and 4 byte values. The vote runs on the WorkingSet, so the areas must be loaded before it
// starts.
uint32_t LoadWidth(const uint8_t* at, std::size_t width) {
  switch (width) {
    case 1: return at[0];
    case 2: return LoadU16(at);
    default: return LoadU32(at);
  }
}

void StoreWidth(uint8_t* at, std::size_t width, uint32_t value) {
  switch (width) {
    case 1: at[0] = static_cast<uint8_t>(value); return;
    case 2: StoreU16(at, static_cast<uint16_t>(value)); return;
    default: StoreU32(at, value); return;
  }
}

// Votes one TripleValue of width 1, 2 or 4 bytes back into agreement: the
// first copy wins unless the two others agree against it. True when a copy
// had to be corrected.
bool RepairTriple(uint8_t* at, std::size_t width) {
  const uint32_t a = LoadWidth(at, width);
  const uint32_t b = LoadWidth(at + width, width);
  const uint32_t c = LoadWidth(at + 2 * width, width);
  if (a == b && b == c) return false;
  // 5, 7, 7 becomes 7, 7, 7, while 5, 7, 9 and 5, 5, 9 both become 5, 5, 5.
  if (a != b && b == c) {
    StoreWidth(at, width, b);
  } else {
    // a = b with c apart, a = c with b apart, or all three apart: a wins.
    StoreWidth(at + width, width, a);
    StoreWidth(at + 2 * width, width, a);
  }
  return true;
}

// The count changes in the WorkingSet and reaches DeviceMemory with the next save of the
// SystemBlock.
void CountRepair() {
  uint8_t* count = SystemBytes(sys::kRepairCount);
  StoreU32(count, LoadU32(count) + 1u);
}

void Repair(uint8_t* at, std::size_t width) {
  if (RepairTriple(at, width)) CountRepair();
}

constexpr std::size_t kPinInArea = mem::kPin - mem::kPinArea;
constexpr std::size_t kVouchersInArea = mem::kVoucherCounter - mem::kPinArea;
constexpr std::size_t kCommissionInArea = mem::kCommission - mem::kPinArea;

}  // namespace

void MajorityRepair() {
  WriteTripleU8(SystemBytes(sys::kDemoMode), 0);
  // This writes the whole SystemBlock, so a block that was not loaded first would overwrite the
  // stored one.
  SaveArea(Area::SystemBlock);

  Repair(SystemBytes(sys::kDemoMode), 1);
  Repair(ProgrammingBytes(prog::kCurrentPriceLevel), 1);
  Repair(ProgrammingBytes(prog::kCurrentOperator), 1);
  for (const std::size_t offset : kVotedSystemU8) Repair(SystemBytes(offset), 1);

  uint8_t* pinArea = gImage.working.pinArea.data();
  Repair(pinArea + kCommissionInArea, 2);
  for (const std::size_t offset : kVotedSystemU16) Repair(SystemBytes(offset), 2);
  Repair(pinArea + kPinInArea, 2);
  Repair(pinArea + kVouchersInArea, 2);

  for (const std::size_t offset : kVotedSystemU32) Repair(SystemBytes(offset), 4);

  // Operators 0 to 11 share slot 0, so an entry must be saved before the same entry of the next
  // operator is loaded over it.
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) {
      for (unsigned c = 0; c < mem::kCounterColumns; ++c) {
        LoadArea(Area::CounterEntry, o, a, c);
        Repair(CounterEntryBytes(o, a, c), 2);
        SaveArea(Area::CounterEntry, o, a, c);
      }
    }
  }

  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    for (unsigned level = 0; level < 3; ++level) Repair(PriceBytes(a, level), 2);
  }
  for (unsigned a = 0; a < prog::kArticleCount; ++a) Repair(CombinationPriceBytes(a), 2);
}

}  // namespace ferli
