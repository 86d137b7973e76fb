// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_sets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "little_endian.h"
#include "memory_areas.h"

namespace ferli {

namespace {

constexpr std::size_t kHeadingBytes = 3 * prog::kTextSize;
constexpr std::size_t kArticleNameSize = prog::kTextSize;
// The working set's pinArea starts at mem::kPinArea, so memory addresses become offsets by
// subtracting it.
constexpr std::size_t kCommissionInArea = mem::kCommission - mem::kPinArea;
constexpr std::size_t kPinInArea = mem::kPin - mem::kPinArea;

// Offsets inside the per-article parts of a DataSetRecord.
constexpr std::size_t kRecordArticleCounter = 28;
constexpr std::size_t kRecordArticleFlags = 29;
constexpr std::size_t kRecordArticleValidPrices = 30;
// Counted from the start of the combination's own part, so 28 and 29 do not collide with the
// article offsets above.
constexpr std::size_t kRecordHasCombination = 28;
constexpr std::size_t kRecordCombinationFlags = 29;
constexpr std::size_t kRecordOperatorFields = op::kNameSize;  // key, level, mode, privilege
constexpr std::size_t kOperatorFieldsSize = 4;

// The four operator fields are copied as one block. That works only while they follow the name
// directly and without gaps, so the build stops if the layout changes.
static_assert(op::kKeyNumber == op::kNameSize && op::kPrivilege == op::kKeyNumber + 3);
static_assert(dset::kOperatorSize == op::kNameSize + kOperatorFieldsSize);

// Neither this nor Record checks v; callers must keep it below dset::kIndexEntries.
uint8_t* IndexEntry(unsigned v) { return gImage.dataSetStore.data() + dset::kIndexEntrySize * v; }

uint8_t* Record(unsigned v) { return gImage.dataSetStore.data() + dset::kRecords + dset::kRecordSize * v; }

// The age is signed: a byte of 0xFF is the age -1 and not 255, so it still lies below kFreeAge.
int AgeAt(const uint8_t* entry) { return static_cast<int8_t>(entry[0]); }

bool AllZero(const uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte == 0; });
}

// An index entry and record that were never written hold nothing but zeros;
// their age byte of 0 does not make them a data set.
bool NeverWritten(unsigned v) {
  return AllZero(IndexEntry(v), dset::kIndexEntrySize) && AllZero(Record(v), dset::kRecordSize);
}

// Heading lines match when each line agrees byte for byte up to its NUL.
bool SameHeadings(const uint8_t* stored, const uint8_t* current) {
  for (std::size_t line = 0; line < 3; ++line) {
    const uint8_t* s = stored + line * prog::kTextSize;
    const uint8_t* c = current + line * prog::kTextSize;
    // Bytes behind the NUL are ignored, so remains of an older, longer text do not spoil a match.
    // A line without a NUL is compared over its full size.
    for (std::size_t i = 0; i < prog::kTextSize; ++i) {
      if (s[i] != c[i]) return false;
      if (s[i] == 0) break;
    }
  }
  return true;
}

// Copies between a DataSetRecord and the WorkingSet; toRecord chooses the
// direction, so each field of the record is mapped only once.
void CopyBytes(bool toRecord, uint8_t* record, uint8_t* working, std::size_t size) {
  if (toRecord) {
    std::memcpy(record, working, size);
  } else {
    std::memcpy(working, record, size);
  }
}

// The ProgrammingArea fields of a record. Operators, PIN, commission, prices
// and rate are copied by the callers: they load, save or triple them.
void TransferProgramming(bool toRecord, uint8_t* record) {
  // The heading lines are not copied here either, because they belong to the index entry.
  CopyBytes(toRecord, record + dset::kKeyBeep, ProgrammingBytes(prog::kKeyBeep), 1);
  CopyBytes(toRecord, record + dset::kFreeReceipts, ProgrammingBytes(prog::kFreeReceipts), 1);
  CopyBytes(toRecord, record + dset::kTurboMode, ProgrammingBytes(prog::kTurboMode), 1);
  CopyBytes(toRecord, record + dset::kAutoPrintList, ProgrammingBytes(prog::kAutoPrintList), 1);
  CopyBytes(toRecord, record + dset::kShowSum, ProgrammingBytes(prog::kShowSum), 1);
  CopyBytes(toRecord, record + dset::kBaseCurrency, ProgrammingBytes(prog::kBaseCurrency), prog::kCurrencyNameSize);
  CopyBytes(toRecord, record + dset::kSecondCurrency, ProgrammingBytes(prog::kSecondCurrency), prog::kCurrencyNameSize);
  CopyBytes(toRecord, record + dset::kKeyMap, ProgrammingBytes(prog::kKeyMap), prog::kKeyCount);

  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    uint8_t* article = ArticleBytes(a);
    uint8_t* own = record + dset::kArticles + dset::kArticleSize * a;
    CopyBytes(toRecord, own, article + art::kName, kArticleNameSize);
    CopyBytes(toRecord, own + kRecordArticleCounter, article + art::kCounter, 1);
    CopyBytes(toRecord, own + kRecordArticleFlags, article + art::kFlags, 1);
    CopyBytes(toRecord, own + kRecordArticleValidPrices, article + art::kValidPrices, 1);

    uint8_t* combination = record + dset::kCombinations + dset::kCombinationSize * a;
    CopyBytes(toRecord, combination, article + art::kCombinationName, kArticleNameSize);
    CopyBytes(toRecord, combination + kRecordHasCombination, article + art::kHasCombination, 1);
    CopyBytes(toRecord, combination + kRecordCombinationFlags, article + art::kCombinationFlags, 1);
  }

  // Text, level-used byte and the unused byte, as they lie in the area.
  CopyBytes(toRecord, record + dset::kPriceLevelTexts, ProgrammingBytes(prog::kPriceLevelTexts),
            3 * prog::kPriceLevelTextSize);
}

// Works on the operator's bytes in the working set, so the caller has to load the OperatorRecord
// area first and, when copying out of a record, save it afterwards.
void CopyOperator(bool toRecord, uint8_t* record, unsigned o) {
  uint8_t* own = record + dset::kOperators + dset::kOperatorSize * o;
  uint8_t* operatorRecord = OperatorBytes(o);
  CopyBytes(toRecord, own, operatorRecord + op::kName, op::kNameSize);
  CopyBytes(toRecord, own + kRecordOperatorFields, operatorRecord + op::kKeyNumber, kOperatorFieldsSize);
}

void WriteRecord(uint8_t* record) {
  TransferProgramming(true, record);
  for (unsigned o = 0; o < op::kOperators; ++o) {
    LoadArea(Area::OperatorRecord, o);
    CopyOperator(true, record, o);
  }
  const uint8_t* pinArea = gImage.working.pinArea.data();
  // The record keeps a single value of the commission, the PIN and each price; LoadDataSet writes
  // the copies anew from it.
  StoreU16(record + dset::kCommission, LoadU16(pinArea + kCommissionInArea));
  StoreU16(record + dset::kPin, LoadU16(pinArea + kPinInArea));
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    for (unsigned level = 0; level < 3; ++level) {
      // Each article has three prices of two bytes: level 1 of article 2 lies 6 * 2 + 2 * 1 = 14
      // bytes behind dset::kPrices.
      StoreU16(record + dset::kPrices + 6 * a + 2 * level, LoadU16(PriceBytes(a, level)));
    }
    StoreU16(record + dset::kCombinationPrices + 2 * a, LoadU16(CombinationPriceBytes(a)));
  }
  StoreU32(record + dset::kExchangeRate, ExchangeRate());
}

}  // namespace

int DataSetAge(unsigned v) {
  // A number out of range reads as free, which also makes IsDataSetUsed false before it touches
  // the store.
  if (v >= dset::kIndexEntries) return dset::kFreeAge;
  return AgeAt(IndexEntry(v));
}

bool IsDataSetUsed(unsigned v) { return DataSetAge(v) < dset::kFreeAge && !NeverWritten(v); }

// Returns the first match in index order, or -1 when no used set has this age.
int DataSetWithAge(int age) {
  for (unsigned v = 0; v < dset::kIndexEntries; ++v) {
    if (IsDataSetUsed(v) && DataSetAge(v) == age) return static_cast<int>(v);
  }
  return -1;
}

const uint8_t* DataSetHeadingLine(unsigned v, unsigned line) {
  // The caller gets nullptr for a set or line out of range. Otherwise the pointer leads into the
  // store itself, so a later save can change the text behind it.
  if (v >= dset::kIndexEntries || line >= 3) return nullptr;
  return IndexEntry(v) + 1 + prog::kTextSize * line;
}

void FreeAllDataSets() {
  // Only the age byte changes; headings and records stay in the store but no longer count as a
  // data set.
  for (unsigned v = 0; v < dset::kIndexEntries; ++v) IndexEntry(v)[0] = dset::kFreeAge;
}

void SaveDataSet() {
  const uint8_t* headings = ProgrammingBytes(prog::kHeadingLines);
  for (unsigned v = 0; v < dset::kIndexEntries; ++v) {
    if (IsDataSetUsed(v) && SameHeadings(IndexEntry(v) + 1, headings)) {
      // Saving under known headings replaces the record alone. Its age and those of the other sets
      // stay as they are.
      WriteRecord(Record(v));
      return;
    }
  }

  // Which entries are in use is settled before the ageing: an entry of
  // age -1 with nothing else in it reads as never written once it is 0.
  std::array<bool, dset::kIndexEntries> used{};
  for (unsigned v = 0; v < dset::kIndexEntries; ++v) {
    used[v] = IsDataSetUsed(v);
    // A set at age kFreeAge - 1 reaches kFreeAge here and drops out, so the search below may take
    // its entry at once.
    if (used[v]) IndexEntry(v)[0] = static_cast<uint8_t>(DataSetAge(v) + 1);
  }
  // The search stops at the lowest entry that was not in use or has just aged out.
  unsigned target = 0;
  while (target < dset::kIndexEntries && used[target] && DataSetAge(target) < dset::kFreeAge) ++target;
  // With every entry still in use, all sets are given up and the new one goes to entry 0.
  if (target == dset::kIndexEntries) {
    FreeAllDataSets();
    target = 0;
  }

  WriteRecord(Record(target));
  uint8_t* entry = IndexEntry(target);
  // Set after the ageing loop, so the new set begins at 0 and is not aged by its own save.
  entry[0] = 0;
  std::memcpy(entry + 1, headings, kHeadingBytes);
}

void LoadDataSet(unsigned v) {
  // Only the range is checked; whether the entry holds a data set is for the caller to ask with
  // IsDataSetUsed.
  if (v >= dset::kIndexEntries) return;
  uint8_t* record = Record(v);
  TransferProgramming(false, record);
  for (unsigned o = 0; o < op::kOperators; ++o) {
    // The area is loaded before the copy because the record replaces only the name and four
    // fields; the operator's other bytes, such as the clearing time, have to survive the save.
    LoadArea(Area::OperatorRecord, o);
    CopyOperator(false, record, o);
    SaveArea(Area::OperatorRecord, o);
  }
  uint8_t* pinArea = gImage.working.pinArea.data();
  // All three copies are written, so that they agree with each other after the load.
  WriteTripleU16(pinArea + kCommissionInArea, LoadU16(record + dset::kCommission));
  WriteTripleU16(pinArea + kPinInArea, LoadU16(record + dset::kPin));
  for (unsigned a = 0; a < prog::kArticleCount; ++a) {
    for (unsigned level = 0; level < 3; ++level) {
      WriteTripleU16(PriceBytes(a, level), LoadU16(record + dset::kPrices + 6 * a + 2 * level));
    }
    WriteTripleU16(CombinationPriceBytes(a), LoadU16(record + dset::kCombinationPrices + 2 * a));
  }
  StoreU32(gImage.working.exchangeRate.data(), LoadU32(record + dset::kExchangeRate));
  // With the headings back in place, a later SaveDataSet under them finds this set again and
  // overwrites it instead of starting a new one.
  std::memcpy(ProgrammingBytes(prog::kHeadingLines), IndexEntry(v) + 1, kHeadingBytes);
}

}  // namespace ferli
