/*
 * Prepares journal records in the one shared record buffer, which each builder or read overwrites,
 * so a record must be appended or evaluated before the next is begun.
 */
#include "journal.h"

#include <cstring>

#include "core_hooks.h"
#include "memory_areas.h"

namespace ferli {

// Byte 1 is left untouched, so the caller must have set it.
void SetItemRecord(uint8_t kind, uint8_t units, uint16_t unitPrice) {
  auto& buffer = gImage.run.recordBuffer;
  buffer[0] = kind;
  buffer[2] = units;
  StoreU16(&buffer[3], unitPrice);
}

void SetRecordWithValue(uint8_t kind, uint32_t value) {
  auto& buffer = gImage.run.recordBuffer;
  buffer[0] = kind;
  StoreU32(&buffer[1], value);
}

// Clearing first keeps values of an earlier record out of the remaining bytes.
void SetRecordKind(uint8_t kind, uint8_t byte1, uint8_t byte2) {
  auto& buffer = gImage.run.recordBuffer;
  buffer.fill(0);
  buffer[0] = kind;
  buffer[1] = byte1;
  buffer[2] = byte2;
}

void AppendJournalRecord() { Hooks().journalAppended.Notify(Run().recordBuffer.data()); }

bool ReadJournalRecord(unsigned i) {
  if (i >= mem::kJournalCapacity) return false;
  std::memcpy(gImage.run.recordBuffer.data(), gImage.deviceMemory.data() + mem::kJournal + mem::kJournalRecordSize * i,
              mem::kJournalRecordSize);
  return true;
}

}  // namespace ferli
