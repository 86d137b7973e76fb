// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt being built: bookings of article units, price levels.
#pragma once

#include <cstdint>

namespace ferli {

void StartNewReceipt();
void BookArticle(uint8_t article);
void ChangePriceLevel(uint8_t level);

}  // namespace ferli
