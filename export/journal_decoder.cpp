// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the stored form of the journal of single records.
#include "journal_decoder.h"

#include "journal.h"
#include "little_endian.h"
#include "memory_layout.h"

namespace ferli {

// Turns the stored 5-byte records into entries, one call per record. The first byte picks the
// kind, and a byte matching no special kind is an item whose flags sit in that same byte. The base
// time and the expected form carry over between calls, so one decoder must see a journal's records
// in order from the first.
JournalEntry JournalDecoder::Decode(const uint8_t* b) {
  JournalEntry entry;
  entry.time = baseTime_;
  switch (b[0]) {
    case record::kTime:
      entry.kind = JournalKind::Time;
      entry.value = LoadU32(b + 1);
      baseTime_ = entry.value;
      entry.time = baseTime_;
      // Returning here skips the reset at the end, so the flag is still set for the next record.
      fullFormExpected_ = true;
      return entry;
    case record::kDemo:
      entry.kind = JournalKind::Demo;
      entry.value = b[1];
      break;
    case record::kCashIn:
    case record::kCashOut:
      entry.kind = b[0] == record::kCashIn ? JournalKind::CashIn : JournalKind::CashOut;
      entry.value = LoadU32(b + 1);
      break;
    case record::kDataCleared: entry.kind = JournalKind::DataCleared; break;
    case record::kReportNumber:
      entry.kind = JournalKind::ReportNumber;
      entry.value = LoadU32(b + 1);
      break;
    case record::kAllCountersCleared: entry.kind = JournalKind::AllCountersCleared; break;
    case record::kOperatorCleared:
      entry.kind = JournalKind::OperatorCleared;
      entry.value = b[1];
      break;
    default:
      entry.article = b[0] & 0x1Fu;
      entry.combination = (b[0] & record::kCombination) != 0;
      entry.cancellation = (b[0] & record::kCancellation) != 0;
      entry.depositFlag = (b[0] & record::kDeposit) != 0;
      if (fullFormExpected_) {
        entry.operatorNumber = b[1];
        entry.units = b[2];
        entry.unitPrice = LoadU16(b + 3);
      } else {
        // Compact form: operator and units share byte 1, a 12-bit price and a
        // 12-bit time offset share bytes 2..4.
        entry.operatorNumber = b[1] & 0x0Fu;
        entry.units = b[1] >> 4;
        // The low half of byte 3 tops up the price, the high half the time: bytes 2..4 of 0x2C,
        // 0x31, 0x10 give price 256 + 44 = 300 and offset 768 + 16 = 784. Offsets count from the
        // last time record, not from the previous item.
        entry.unitPrice = 256u * (b[3] & 0x0Fu) + b[2];
        entry.time = baseTime_ + 256u * (b[3] >> 4) + b[4];
      }
      break;
  }
  fullFormExpected_ = false;
  return entry;
}

unsigned JournalRecordsToRead(std::span<const uint8_t> deviceMemory, bool restoreJournal) {
  if (deviceMemory.size() < mem::kDeviceMemorySize) return 0;
  // The stored count is ignored here, so records beyond it are reached too.
  if (restoreJournal) return unsigned{mem::kJournalCapacity};
  const unsigned count = LoadU16(deviceMemory.data() + mem::kSystemBlock + sys::kJournalCount);
  return count < mem::kJournalCapacity ? count : unsigned{mem::kJournalCapacity};
}

const uint8_t* JournalRecordAt(std::span<const uint8_t> deviceMemory, unsigned i) {
  if (i >= mem::kJournalCapacity || deviceMemory.size() < mem::kDeviceMemorySize) return nullptr;
  return deviceMemory.data() + mem::kJournal + mem::kJournalRecordSize * i;
}

}  // namespace ferli
