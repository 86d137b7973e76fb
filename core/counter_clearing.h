// SPDX-License-Identifier: GPL-3.0-or-later
// Clearing of the sales counters of one operator number or of all of them.
#pragma once

#include <cstdint>

namespace ferli {

// Clears the counters and totals of the clearing operator (12 = all
// operator numbers 0..14) and journals the clearing.
void ClearCounters(uint16_t clearingOperator);
inline void ClearAllCounters() { ClearCounters(12); }

}  // namespace ferli
