// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV evaluation of the register's memory: device and settings,
// operators, articles, counters and the journal of single records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "memory_layout.h"

namespace ferli {

struct EvaluationTimes {
  std::string firstRecordTime;  // "%u%02u%02u_%02u%02u%02u" of the first dated record, or empty
  std::string lastRecordTime;   // of the last dated record, or empty
};

// A DeviceMemory as the evaluation reads it, the way the register reads it
// once it has loaded it: a copy of its programming data with what the
// register derives there (the names' terminators, which articles lie on a
// key, and while restoring the "_" of empty article names, combination
// names and heading lines), whether operators are in use, and everything else
// straight from the memory's bytes, which must outlive it. Nothing of the
// running register is read or changed.
class EvaluatedMemory {
 public:
  EvaluatedMemory(std::span<const uint8_t, mem::kDeviceMemorySize> deviceMemory, bool restoreJournal);

  std::span<const uint8_t> Bytes() const { return memory_; }
  bool RestoresJournal() const { return restoreJournal_; }
  bool OperatorMode() const { return operatorMode_; }  // some operator 0..11 has a key number below 255
  uint16_t DeviceNumber() const;
  uint16_t SoftwareVersion() const;
  uint16_t Commission() const;    // percent times 100
  uint32_t ExchangeRate() const;  // times 10000
  // Register text fields of the derived programming data (indexes wrap).
  const uint8_t* ArticleRecord(unsigned a) const;
  const uint8_t* HeadingLine(unsigned k) const;
  const uint8_t* PriceLevelText(unsigned level) const;
  const uint8_t* CurrencyName(unsigned index) const;  // 0 base, else the second currency
  uint16_t Price(unsigned a, unsigned level) const;   // first copies
  uint16_t CombinationPrice(unsigned a) const;
  const uint8_t* OperatorRecord(unsigned o) const;  // operator numbers 0..14
  unsigned Counter(unsigned o, unsigned a, unsigned c) const;

 private:
  const uint8_t* System(std::size_t offset) const;
  uint8_t* Programming(std::size_t offset);

  std::span<const uint8_t, mem::kDeviceMemorySize> memory_;
  std::array<uint8_t, mem::kProgrammingAreaSize> programming_{};
  bool restoreJournal_ = false;
  bool operatorMode_ = false;
};

// Builds the evaluation of a memory byte for byte as the file holds it. With
// restoring every one of the 3464 journal records is read up to the first
// data-cleared record. Operators without a name read "_" in the rows.
std::string BuildEvaluation(const EvaluatedMemory& memory, EvaluationTimes& times);

// The same of a DeviceMemory (the first 32768 bytes of a readout or
// programming-data file, or HeldDeviceMemory() of the running register), so
// that any number of memories can be evaluated side by side. A view shorter
// than a DeviceMemory gives nothing.
std::string BuildEvaluation(std::span<const uint8_t> deviceMemory, bool restoreJournal, EvaluationTimes& times);

}  // namespace ferli
