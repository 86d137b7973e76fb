// SPDX-License-Identifier: GPL-3.0-or-later
// The functions that clear sales data and do service work on the register:
// test orders, clearing of counters and data, key swapping, data sets, the
// cutter emergency mode and the clock.
#pragma once

#include <cstdint>

namespace ferli {

void TestOrderFunction();              // 118
void ClearArticleCountersFunction();   // 115
void ClearOperatorCountersFunction();  // 116
void ClearAllDataFunction();           // 999
void ClearWithoutAskingFunction();     // 146
void SwapKeysFunction();               // 117
void CutterFaultFunction();            // 120
void SaveDataSetFunction();            // 124
void LoadDataSetFunction();            // 125
void InitDataSetsFunction();           // 147
void SetClockFunction();               // 142

// The price levels (bits 0..2, bit 3 free units for operator 12) at which
// operator o has sales that test orders must cover; 0 when none. keyNumber
// receives the operator's key number (255 for operator 12).
uint8_t PendingLevels(unsigned operatorNumber, uint8_t& keyNumber);

}  // namespace ferli
