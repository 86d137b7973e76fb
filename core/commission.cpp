// SPDX-License-Identifier: GPL-3.0-or-later
#include "commission.h"

namespace ferli {

namespace {

uint32_t RoundedShare(uint32_t amount, uint16_t commission) {
  const uint32_t product = amount * commission;
  return product / 10000 + (product % 10000 >= 5000 ? 1 : 0);
}

}  // namespace

uint32_t CommissionOf(uint32_t amount, uint16_t commission) {
  if (commission == 0) return 0;
  // Where the product leaves 32 bits, the amount is taken in pieces whose
  // product fits, each rounded by itself, as the register computes it.
  const uint32_t piece = 4294967295u / commission;
  uint32_t result = 0;
  while (amount > piece) {
    result += RoundedShare(piece, commission);
    amount -= piece;
  }
  return result + RoundedShare(amount, commission);
}

}  // namespace ferli
