// The journal of single records in the last 17320 bytes of DeviceMemory.
#pragma once

#include <cstdint>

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
}  // namespace record

// Record buffer builders.
void SetItemRecord(uint8_t kind, uint8_t units, uint16_t unitPrice);  // operator byte kept
void SetRecordWithValue(uint8_t kind, uint32_t value);                // bytes 1..4
void SetRecordKind(uint8_t kind, uint8_t byte1 = 0, uint8_t byte2 = 0);

// Hands the record buffer to the journal. The simulated register keeps no
// journal of its own: the journal it evaluates is always a loaded one.
void AppendJournalRecord();

// Fills the record buffer with record i of the loaded journal; false when i
// lies outside the journal area.
bool ReadJournalRecord(unsigned i);

}  // namespace ferli
