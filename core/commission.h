// SPDX-License-Identifier: GPL-3.0-or-later
// Commission of an amount: amount * commission / 10000 in cents, rounded
// half up, with the commission as percent times 100.
#pragma once

#include <cstdint>

namespace ferli {

uint32_t CommissionOf(uint32_t amount, uint16_t commission);

}  // namespace ferli
