// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory_areas.h"

#include <cstring>

namespace ferli {

// Holds the register's memory image and moves named areas between its DeviceMemory and its
// WorkingSet. TransferArea turns an area and its indices into a device offset and a working
// address, and Copy moves the bytes in the direction given by the mode. The accessors below it
// return pointers or values from the WorkingSet, so a change made through them is lost on the next
// load unless the area is saved first. Operator data passes through four shared slots, which makes
// the order of load, change and save matter.
RegisterImage gImage;

namespace {

uint8_t* Device(std::size_t offset) { return gImage.deviceMemory.data() + offset; }

// A mode other than load or save copies nothing, so the two report number modes have no effect on
// areas that pass their mode straight through.
void Copy(uint8_t mode, uint8_t* device, uint8_t* working, std::size_t size) {
  if (mode == kLoad) {
    std::memcpy(working, device, size);
  } else if (mode == kSave) {
    std::memcpy(device, working, size);
  }
}

constexpr std::size_t kPriceTableTail = mem::kProgrammingAreaSize;
constexpr std::size_t kTenantTextsOffset = sys::kTenantHistory;
constexpr std::size_t kTenantTextsSize = sys::kTenantHistoryEntries * prog::kTextSize;
constexpr std::size_t kCommissionInPinArea = mem::kCommission - mem::kPinArea;

}  // namespace

// Loading operator 5 after operator 3 replaces the contents of slot 0, so changes to operator 3
// must be saved before that.
unsigned SlotOf(unsigned operatorNumber) {
  if (operatorNumber < op::kOperators) return 0;
  if (operatorNumber == op::kTotalsOperator) return 1;
  if (operatorNumber == op::kCancelledOperator) return 3;
  return 2;
}

// Indices out of range end the call without a copy or an error. The accessors differ here: they
// wrap an article or column that is too large.
void TransferArea(Area area, uint8_t mode, unsigned o, unsigned a, unsigned c) {
  WorkingSet& w = gImage.working;
  switch (area) {
    // The area lies in two separate device ranges, 0 to 2256 and 13474 to 14193, so one save
    // writes both settings and prices.
    case Area::ProgrammingData:
      Copy(mode, Device(0), w.programming.data(), kPriceTableTail);
      Copy(mode, Device(mem::kPriceTable), w.priceTable.data(), mem::kPriceTableSize);
      return;
    case Area::PowerUpMarker: Copy(mode, Device(prog::kPowerUpMarker), &w.programming[prog::kPowerUpMarker], 1); return;
    case Area::KeyBeep: Copy(mode, Device(prog::kKeyBeep), &w.programming[prog::kKeyBeep], 1); return;
    case Area::PinArea: Copy(mode, Device(mem::kPinArea), w.pinArea.data(), mem::kPinAreaSize); return;
    case Area::Commission: Copy(mode, Device(mem::kCommission), &w.pinArea[kCommissionInPinArea], 6); return;
    case Area::OperatorRecord:
      if (o >= mem::kOperatorNumbers) return;
      Copy(mode, Device(mem::kOperatorRecords + mem::kOperatorRecordSize * o), w.slots[SlotOf(o)].record.data(),
           mem::kOperatorRecordSize);
      return;
    case Area::CounterEntry: {
      if (o >= mem::kOperatorNumbers || a >= prog::kArticleCount || c >= mem::kCounterColumns) return;
      // For operator 2, article 3, column 1 this is 24 * 3 + 6 * 1 = 78, and the device offset is
      // 2674 + 720 * 2 + 78 = 4192. The offset inside the slot is the same for all operators.
      const std::size_t inSlot = mem::kCountersPerArticle * a + mem::kCounterEntrySize * c;
      Copy(mode, Device(mem::kCounterTable + mem::kCountersPerOperator * o + inSlot),
           w.slots[SlotOf(o)].counters.data() + inSlot, mem::kCounterEntrySize);
      return;
    }
    case Area::OperatorTotals:
      if (o >= mem::kOperatorNumbers) return;
      Copy(mode, Device(mem::kOperatorTotals + mem::kOperatorTotalsSize * o), w.slots[SlotOf(o)].totals.data(),
           mem::kOperatorTotalsSize);
      return;
    case Area::ExchangeRate: Copy(mode, Device(mem::kExchangeRate), w.exchangeRate.data(), 4); return;
    case Area::SystemBlock: Copy(mode, Device(mem::kSystemBlock), w.systemBlock.data(), mem::kSystemBlockSize); return;
    case Area::TenantIndex:
      Copy(mode, Device(mem::kSystemBlock + sys::kTenantIndex), &w.systemBlock[sys::kTenantIndex], 1);
      return;
    case Area::TenantTexts:
      Copy(mode, Device(mem::kSystemBlock + kTenantTextsOffset), &w.systemBlock[kTenantTextsOffset], kTenantTextsSize);
      // The index names the history entry to fill next. It moves on after the texts are stored,
      // from 4 back to 0, and is then saved on its own.
      if (mode == kSave) {
        uint8_t& index = w.systemBlock[sys::kTenantIndex];
        index = static_cast<uint8_t>(index + 1u >= sys::kTenantHistoryEntries ? 0u : index + 1u);
        TransferArea(Area::TenantIndex, kSave);
      }
      return;
    case Area::JournalCount:
      if (mode == kSave) {
        Copy(kSave, Device(mem::kSystemBlock + sys::kJournalCount), &w.systemBlock[sys::kJournalCount], 8);
      }
      return;
    case Area::ReportNumber: {
      uint8_t* working = &w.systemBlock[sys::kReportNumber];
      uint8_t* device = Device(mem::kSystemBlock + sys::kReportNumber);
      // A plain save reads from the device here, so a report number changed by hand in the
      // WorkingSet is overwritten. Use the two special modes to change it.
      if (mode == kLoad || mode == kSave) {
        Copy(kLoad, device, working, 12);
      } else if (mode == kReportNumberSetOne || mode == kReportNumberAdvance) {
        // Advancing starts from the working copy: 41 becomes 42 in all three copies, which are
        // then saved. The number must therefore have been loaded before.
        const uint32_t next = mode == kReportNumberSetOne ? 1u : LoadU32(working) + 1u;
        WriteTripleU32(working, next);
        Copy(kSave, device, working, 12);
      }
      return;
    }
  }
}

uint8_t* ProgrammingBytes(std::size_t offset) { return gImage.working.programming.data() + offset; }
uint8_t* SystemBytes(std::size_t offset) { return gImage.working.systemBlock.data() + offset; }

// The remainder keeps the pointer inside the table, but it turns prog::kNoArticle (30) into
// article 0. Callers must test for that value first.
uint8_t* ArticleBytes(unsigned article) {
  return ProgrammingBytes(prog::kArticles + prog::kArticleRecordSize * (article % prog::kArticleCount));
}

uint8_t* OperatorBytes(unsigned operatorNumber) { return gImage.working.slots[SlotOf(operatorNumber)].record.data(); }

// The operator number selects just the slot. The caller must have loaded this operator's entry, or
// the pointer shows data of another operator in the same slot.
uint8_t* CounterEntryBytes(unsigned operatorNumber, unsigned article, unsigned column) {
  return gImage.working.slots[SlotOf(operatorNumber)].counters.data() +
         mem::kCountersPerArticle * (article % prog::kArticleCount) +
         mem::kCounterEntrySize * (column % mem::kCounterColumns);
}

// An article has three levels of 6 bytes, so article 2 at level 1 starts at 18 * 2 + 6 * 1 = 42.
uint8_t* PriceBytes(unsigned article, unsigned level) {
  return gImage.working.priceTable.data() + 18 * (article % prog::kArticleCount) + 6 * (level % 3);
}

uint8_t* CombinationPriceBytes(unsigned article) {
  return gImage.working.priceTable.data() + (mem::kCombinationPrices - mem::kPriceTable) +
         6 * (article % prog::kArticleCount);
}

uint8_t CurrentOperatorNumber() { return gImage.working.programming[prog::kCurrentOperator]; }
uint8_t CurrentPriceLevel() { return gImage.working.programming[prog::kCurrentPriceLevel]; }

// The slot number in the run state must follow the operator number, so change the operator here
// and not through ProgrammingBytes. The operator's record is not loaded and nothing is saved.
void SetCurrentOperatorNumber(uint8_t operatorNumber) {
  WriteTripleU8(ProgrammingBytes(prog::kCurrentOperator), operatorNumber);
  gImage.run.currentSlot = static_cast<uint8_t>(SlotOf(operatorNumber));
}

void SetCurrentPriceLevel(uint8_t level) { WriteTripleU8(ProgrammingBytes(prog::kCurrentPriceLevel), level); }

uint8_t Options() { return *SystemBytes(sys::kOptions); }
bool DemoModeOn() { return *SystemBytes(sys::kDemoMode) == 1; }
uint16_t Pin() { return LoadU16(gImage.working.pinArea.data()); }
uint32_t ExchangeRate() { return LoadU32(gImage.working.exchangeRate.data()); }
uint32_t ClockSeconds() { return LoadU32(SystemBytes(sys::kClock)); }
uint16_t DeviceNumber() { return LoadU16(SystemBytes(sys::kDeviceNumber)); }
uint16_t JournalCount() { return LoadU16(SystemBytes(sys::kJournalCount)); }

}  // namespace ferli
