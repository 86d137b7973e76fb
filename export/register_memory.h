// SPDX-License-Identifier: GPL-3.0-or-later
// A register's DeviceMemory read as the register reads it once it has loaded
// it, taken as a const view of the bytes: what the evaluation and the
// article table read of a stored memory or of the running register's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "memory_layout.h"

namespace ferli {

// The view keeps its own copy of the programming data with what the register
// derives there when it loads a memory: the names' terminators, which
// articles lie on a key, and while restoring the journal the text "_" of
// every empty article name, combination name and heading line. Everything
// else is read straight from the bytes, which must outlive the view. Nothing
// of the running register is read or changed, so any number of memories can
// be read side by side.
class RegisterMemory {
 public:
  RegisterMemory(std::span<const uint8_t, mem::kDeviceMemorySize> deviceMemory, bool restoreJournal);

  std::span<const uint8_t> Bytes() const { return memory_; }
  bool RestoresJournal() const { return restoreJournal_; }
  bool OperatorMode() const { return operatorMode_; }  // some operator 0..11 has a key number below 255
  uint16_t DeviceNumber() const;
  uint16_t SoftwareVersion() const;
  uint16_t Commission() const;    // percent times 100
  uint32_t ExchangeRate() const;  // times 10000
  // A field of the derived programming data (DeviceMemory 0..2256).
  const uint8_t* ProgrammingField(std::size_t offset) const { return programming_.data() + offset; }
  // A field of the SystemBlock.
  const uint8_t* SystemField(std::size_t offset) const;
  unsigned ArticleOnKey(unsigned keyIndex) const;  // 30 for a key above 29
  // Register text fields and records; the indexes wrap.
  const uint8_t* ArticleRecord(unsigned a) const;
  const uint8_t* HeadingLine(unsigned k) const;
  const uint8_t* PriceLevelText(unsigned level) const;
  const uint8_t* CurrencyName(unsigned index) const;  // 0 the base, else the second currency
  const uint8_t* LandlordText(unsigned k) const;
  uint16_t Price(unsigned a, unsigned level) const;  // first copies
  uint16_t CombinationPrice(unsigned a) const;
  const uint8_t* OperatorRecord(unsigned o) const;  // operator numbers 0..14
  unsigned Counter(unsigned o, unsigned a, unsigned c) const;

 private:
  uint8_t* Programming(std::size_t offset) { return programming_.data() + offset; }

  std::span<const uint8_t, mem::kDeviceMemorySize> memory_;
  std::array<uint8_t, mem::kProgrammingAreaSize> programming_{};
  bool restoreJournal_ = false;
  bool operatorMode_ = false;
};

}  // namespace ferli
