// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal.h"

#include <cstring>

#include "core_hooks.h"
#include "memory_areas.h"

namespace ferli {

namespace {

bool gJournalKept = false;

uint8_t* StoredRecord(unsigned i) { return gImage.deviceMemory.data() + mem::kJournal + mem::kJournalRecordSize * i; }

// What the journal's compact records count their time from: the time of
// the last time record, if it holds one.
struct TimeBase {
  bool present = false;
  uint32_t time = 0;
};

TimeBase LastTimeRecord(unsigned count) {
  // Byte 0 of an item record never reaches 255 (its article index is below
  // 30), so the last record that starts with 255 is the last time record.
  // A count beyond the area (a damaged memory) looks at the area only.
  for (unsigned i = count < mem::kJournalCapacity ? count : mem::kJournalCapacity; i-- > 0;) {
    const uint8_t* stored = StoredRecord(i);
    if (stored[0] == record::kTime) return {true, LoadU32(stored + 1)};
  }
  return {};
}

// The rule for an item record: it is stored in the compact form after the
// time record that stamps it, as long as the compact form holds it: at most
// 15 units, a unit price of at most 40.95 and a time at most 4095 seconds
// after the time record. Otherwise (and before the journal's first item, or
// when the clock went back) a time record with the time now is stored first
// and the item follows it in the full form, as the first item after a time
// record always is.
bool NeedsTimeRecord(const TimeBase& base, unsigned units, uint16_t unitPrice, uint32_t now) {
  if (!base.present || now < base.time || now - base.time > record::kCompactMostOffset) return true;
  return units > record::kCompactMostUnits || unitPrice > record::kCompactMostPrice;
}

unsigned RoomLeft(unsigned count) { return count < mem::kJournalCapacity ? mem::kJournalCapacity - count : 0; }

void StoreCount(uint16_t count) {
  WriteTripleU16(SystemBytes(sys::kJournalCount), count);
  SaveArea(Area::JournalCount);
}

void StoreCompactItem(uint8_t* at, const uint8_t* buffer, uint32_t offset) {
  const unsigned units = buffer[2];
  const unsigned price = LoadU16(buffer + 3);
  at[0] = buffer[0];
  at[1] = static_cast<uint8_t>((buffer[1] & 0x0F) | (units << 4));
  at[2] = static_cast<uint8_t>(price & 0xFF);
  at[3] = static_cast<uint8_t>(((price >> 8) & 0x0F) | ((offset >> 4) & 0xF0));
  at[4] = static_cast<uint8_t>(offset & 0xFF);
}

void StoreRecord() {
  const uint8_t* buffer = gImage.run.recordBuffer.data();
  unsigned count = JournalCount();
  if (!IsItemRecord(buffer[0])) {
    if (RoomLeft(count) == 0) return;
    std::memcpy(StoredRecord(count), buffer, mem::kJournalRecordSize);
    StoreCount(static_cast<uint16_t>(count + 1));
    return;
  }
  const uint32_t now = ClockSeconds();
  const TimeBase base = LastTimeRecord(count);
  const unsigned units = buffer[2];
  const uint16_t price = LoadU16(buffer + 3);
  if (NeedsTimeRecord(base, units, price, now)) {
    if (RoomLeft(count) < 2) return;
    uint8_t* time = StoredRecord(count++);
    time[0] = record::kTime;
    StoreU32(time + 1, now);
    std::memcpy(StoredRecord(count++), buffer, mem::kJournalRecordSize);
  } else {
    if (RoomLeft(count) == 0) return;
    StoreCompactItem(StoredRecord(count++), buffer, now - base.time);
  }
  StoreCount(static_cast<uint16_t>(count));
}

}  // namespace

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

void KeepJournal(bool on) { gJournalKept = on; }
bool JournalKept() { return gJournalKept; }

void AppendJournalRecord() {
  Hooks().journalAppended.Notify(Run().recordBuffer.data());
  if (gJournalKept) StoreRecord();
}

void EmptyJournal() {
  if (!gJournalKept) return;
  const unsigned count = JournalCount();
  if (RoomLeft(count) > 0) {
    uint8_t* cleared = StoredRecord(count);
    std::memset(cleared, 0, mem::kJournalRecordSize);
    cleared[0] = record::kDataCleared;
  }
  StoreCount(0);
}

bool ReadJournalRecord(unsigned i) {
  if (i >= mem::kJournalCapacity) return false;
  std::memcpy(gImage.run.recordBuffer.data(), StoredRecord(i), mem::kJournalRecordSize);
  return true;
}

bool IsItemRecord(uint8_t kind) { return (kind & 0x1F) < prog::kArticleCount; }

bool JournalTakesReceipt(std::span<const JournalItem> items) {
  if (!gJournalKept) return true;
  const unsigned count = JournalCount();
  const uint32_t now = ClockSeconds();
  TimeBase base = LastTimeRecord(count);
  unsigned needed = 0;
  for (const JournalItem& item : items) {
    if (NeedsTimeRecord(base, item.units, item.unitPrice, now)) {
      base = {true, now};
      ++needed;
    }
    ++needed;
  }
  return needed + kJournalKeptForClearing <= RoomLeft(count);
}

bool JournalRefusesSales() { return gJournalKept && RoomLeft(JournalCount()) < 2 + kJournalKeptForClearing; }

}  // namespace ferli
