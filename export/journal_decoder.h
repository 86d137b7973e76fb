// SPDX-License-Identifier: GPL-3.0-or-later
// The stored journal of single records read record by record: each record's
// kind and, for an item, its operator, units, price and time from the full or
// the compact form. The evaluation and the festival summary share it.
#pragma once

#include <cstdint>
#include <span>

namespace ferli {

enum class JournalKind : uint8_t {
  Item,
  Time,
  Demo,
  CashIn,
  CashOut,
  DataCleared,
  ReportNumber,
  AllCountersCleared,
  OperatorCleared,
};

struct JournalEntry {
  JournalKind kind = JournalKind::Item;
  // An item's own time; for every other kind the time of the last time record.
  uint32_t time = 0;
  // Bytes 1..4 as u32 (time, cash amount, report number); byte 1 for a demo
  // record (1 on) and for an operator's clearing (its operator number).
  uint32_t value = 0;
  // Items only. The article index is 0..31; 30 and 31 name no article.
  unsigned article = 0;
  bool combination = false;
  bool cancellation = false;
  bool depositFlag = false;
  unsigned operatorNumber = 0;  // 0..14, or 15 for the same receipt as the record before
  uint32_t units = 0;
  uint32_t unitPrice = 0;
};

// Keeps what reading a record depends on from the records before it: the
// last time record and whether the next item is in the full form.
class JournalDecoder {
 public:
  // Decodes the 5 bytes of the next record of the journal.
  JournalEntry Decode(const uint8_t* record);
  // True between a time record and the first item record after it.
  bool FullFormExpected() const { return fullFormExpected_; }

 private:
  uint32_t baseTime_ = 0;
  bool fullFormExpected_ = false;
};

// The number of records to read from the journal of a DeviceMemory (32768
// bytes): its record count, never more than the journal holds; with
// restoreJournal every record the journal holds.
unsigned JournalRecordsToRead(std::span<const uint8_t> deviceMemory, bool restoreJournal);

// Record i of the journal of a DeviceMemory; nullptr outside the journal.
const uint8_t* JournalRecordAt(std::span<const uint8_t> deviceMemory, unsigned i);

}  // namespace ferli
