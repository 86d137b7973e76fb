// SPDX-License-Identifier: GPL-3.0-or-later
// The print jobs of the register core that complete a receipt.
#pragma once

#include <cstdint>

namespace ferli {

// Runs job 37 (the receipt), 40 (completion without printing) or 47 (the
// goods-value calculator's result); false for any other job.
bool RunReceiptJob(uint8_t jobNumber);

// The end of a receipt after jobs 37, 40, 47 and a test order's job 38.
void EndOfReceipt(uint8_t jobNumber, bool voucherPrinted);

}  // namespace ferli
