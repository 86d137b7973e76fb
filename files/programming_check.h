// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a programming: the programming data the PC typed on a
// register compared, field by field, with what a readout of that register
// holds afterwards. A byte the register took twice or missed shows up here
// as a field that differs, named as the programming macro names it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "memory_layout.h"

namespace ferli {

// A DeviceMemory image in the little-endian layout (a readout of the older
// kind converted first).
using DeviceMemoryView = std::span<const uint8_t, mem::kDeviceMemorySize>;

// One field the register holds otherwise than it was sent. Texts are in the
// PC character set (Windows-1252).
struct ProgrammingDifference {
  std::string field;  // "Kurs", "Artikel auf Taste 4 Preis 2", ...
  std::string sent;
  std::string held;

  bool operator==(const ProgrammingDifference&) const = default;
};

// The fields the programming macro types, in the order it types them:
// landlord texts, PIN, currencies and rate, heading lines, the articles on
// the keys, the operators with a key, commission, price-level texts, the
// four settings and the tax number. A level 2 or 3 without a price of its
// own sells at price 1, so it compares as price 1.
std::vector<ProgrammingDifference> CompareProgrammingData(DeviceMemoryView sent, DeviceMemoryView held);

// True when the memory holds anything of sales: a journal record, a counter
// or an operator total that is not 0. A readout of such a register is an
// archive and is acknowledged only once it is stored.
bool HoldsSalesData(DeviceMemoryView memory);

// The line of the message list for a difference.
std::string DifferenceLine(const ProgrammingDifference& difference);

}  // namespace ferli
