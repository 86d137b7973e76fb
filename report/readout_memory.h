// SPDX-License-Identifier: GPL-3.0-or-later
// What the summary reads from a readout's DeviceMemory, taken as a const view
// of its bytes: device, tenant, commission, names, counters.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ferli::report {

class ReadoutMemory {
 public:
  // deviceMemory: the first 32768 bytes of a readout file.
  explicit ReadoutMemory(std::span<const uint8_t> deviceMemory) : memory_(deviceMemory) {}

  std::span<const uint8_t> Bytes() const { return memory_; }
  uint16_t DeviceNumber() const;
  uint16_t Commission() const;  // percent times 100
  // The tenant: the first receipt heading line without its outer blanks, UTF-8.
  std::string Tenant() const;
  // Name of article a (its combination's name with combination), UTF-8,
  // without trailing blanks; empty for an index outside the articles.
  std::string ArticleName(unsigned a, bool combination) const;
  // True when the article (or its combination) is a deposit item.
  bool IsDeposit(unsigned a, bool combination) const;
  unsigned Theke(unsigned a) const;  // 1..30 as programmed, 0 outside the articles
  std::string OperatorName(unsigned o) const;
  // Units of operator o and article a in counter column c (first copy).
  unsigned Counter(unsigned o, unsigned a, unsigned c) const;
  bool OperatorMode() const;  // some operator 0..11 has a key number

 private:
  std::span<const uint8_t> memory_;
};

}  // namespace ferli::report
