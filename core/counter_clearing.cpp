// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter_clearing.h"

#include "journal.h"
#include "memory_areas.h"
#include "register_time.h"

namespace ferli {

namespace {

// Zeroes one counter entry; in demo mode only its first copy, so that the
// next power-up restores it.
bool ClearCounterEntry(unsigned o, unsigned a, unsigned c) {
  LoadArea(Area::CounterEntry, o, a, c);
  uint8_t* entry = CounterEntryBytes(o, a, c);
  const bool wasSet = LoadU16(entry) != 0;
  if (DemoModeOn()) {
    StoreU16(entry, 0);
  } else {
    WriteTripleU16(entry, 0);
  }
  SaveArea(Area::CounterEntry, o, a, c);
  return wasSet;
}

bool ClearOperatorNumber(unsigned o) {
  LoadArea(Area::OperatorRecord, o);
  LoadArea(Area::OperatorTotals, o);
  bool anySet = false;
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    // The call stands left of the || so that it runs for every entry; the other way round, the
    // first counter found set would keep the rest from being cleared.
    for (unsigned c = 0; c < mem::kCounterColumns; ++c) anySet = ClearCounterEntry(o, a, c) || anySet;
  }
  DateFromSeconds(ClockSeconds(), OperatorBytes(o) + op::kClearingTime);
  SaveArea(Area::OperatorRecord, o);
  // The totals do not count towards anySet, which follows the counters alone.
  gImage.working.slots[SlotOf(o)].totals.fill(0);
  SaveArea(Area::OperatorTotals, o);
  return anySet;
}

}  // namespace

void ClearCounters(uint16_t clearingOperator) {
  const bool all = clearingOperator == op::kTotalsOperator;
  // The totals operator stands for all numbers and is let through; any other number out of range
  // is ignored.
  if (!all && clearingOperator >= mem::kOperatorNumbers) return;
  bool anySet = false;
  for (unsigned o = 0; o < mem::kOperatorNumbers; ++o) {
    if (all || o == clearingOperator) anySet = ClearOperatorNumber(o) || anySet;
  }
  if (all) {
    for (unsigned a = 0; a < prog::kArticleCount; ++a) ArticleBytes(a)[art::kBooked] = 0;
    *ProgrammingBytes(prog::kPriceChangeWarning) = 0;
    SaveArea(Area::ProgrammingData);
  }
  const auto operatorByte = static_cast<uint8_t>(clearingOperator);
  SetRecordKind(all ? record::kAllCountersCleared : record::kOperatorCleared, operatorByte, operatorByte);
  if (!anySet) return;
  AppendJournalRecord();
  if (all) {
    // Journalled before the advance below, so the record carries the report number as it stood at
    // the clearing.
    SetRecordWithValue(record::kReportNumber, LoadU32(SystemBytes(sys::kReportNumber)));
    AppendJournalRecord();
    TransferArea(Area::ReportNumber, kReportNumberAdvance);
  }
}

}  // namespace ferli
