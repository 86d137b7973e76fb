// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of single records in the last 17320 bytes of DeviceMemory.
#pragma once

#include <cstdint>
#include <span>

namespace ferli {

namespace record {
inline constexpr uint8_t kCombination = 0x20;
inline constexpr uint8_t kCancellation = 0x40;
inline constexpr uint8_t kDeposit = 0x80;
inline constexpr uint8_t kDemo = 31;
inline constexpr uint8_t kDataCleared = 158;
inline constexpr uint8_t kAllCountersCleared = 94;
inline constexpr uint8_t kOperatorCleared = 126;
inline constexpr uint8_t kReportNumber = 254;
inline constexpr uint8_t kCashIn = 63;
inline constexpr uint8_t kCashOut = 95;
inline constexpr uint8_t kTime = 255;
inline constexpr uint8_t kSameReceipt = 15;  // operator byte of later item records

// Limits of the compact form of an item record.
inline constexpr unsigned kCompactMostUnits = 15;
inline constexpr unsigned kCompactMostPrice = 4095;   // cents
inline constexpr uint32_t kCompactMostOffset = 4095;  // seconds after the time record
}  // namespace record

// Records kept free for the clearing of counters (a clearing record and the
// report number) when the journal refuses further sales.
inline constexpr unsigned kJournalKeptForClearing = 2;

// Record buffer builders.
void SetItemRecord(uint8_t kind, uint8_t units, uint16_t unitPrice);  // operator byte kept
void SetRecordWithValue(uint8_t kind, uint32_t value);                // bytes 1..4
void SetRecordKind(uint8_t kind, uint8_t byte1 = 0, uint8_t byte2 = 0);

// Whether the register keeps its journal. Off (the default), the records
// are only handed to the journal's listeners and nothing is stored: the
// journal the register evaluates is then always a loaded one. On, every
// record is stored in the journal area and the record count advances.
void KeepJournal(bool on);
bool JournalKept();

// Hands the record buffer to the journal (and, when the journal is kept,
// stores it; a record for which the journal has no room is not stored).
void AppendJournalRecord();

// The register deletes its single records once the PC has acknowledged
// their readout: a data-cleared record marks the end of the old ones and the
// record count goes back to 0. Nothing happens when the journal is not kept.
void EmptyJournal();

// Fills the record buffer with record i of the loaded journal; false when i
// lies outside the journal area.
bool ReadJournalRecord(unsigned i);

// True for a record buffer whose byte 0 is an item record's.
bool IsItemRecord(uint8_t kind);

// One item record a receipt is going to write.
struct JournalItem {
  unsigned units = 0;
  uint16_t unitPrice = 0;
};

// Whether the kept journal takes the item records of a receipt written now
// (time records included) and still keeps kJournalKeptForClearing free.
// Always true when the journal is not kept.
bool JournalTakesReceipt(std::span<const JournalItem> items);

// The kept journal has no room left for one more sale (a single item in
// the full form): the register books nothing until its data is read out.
bool JournalRefusesSales();

}  // namespace ferli
