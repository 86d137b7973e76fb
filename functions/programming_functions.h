// SPDX-License-Identifier: GPL-3.0-or-later
// The functions that program the register on its own keys (except the
// article dialogue): currencies, texts, operators, commission, PIN, settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

void CurrencyFunction();    // 100
void TextLinesFunction();   // 101 receipt heading, 107 price-level texts, 140 landlord texts; 126 ends at once
void OperatorFunction();    // 104
void CommissionFunction();  // 105
void ChangePinFunction();   // 106
void SettingsFunction();    // 108

// The exchange rate typed in function 100 ("1.5", "12.5", "2"), as the rate
// times 10000. At most four decimals count. 0 when the text is no rate.
uint32_t ExchangeRateFromText(const uint8_t* text, std::size_t length);

}  // namespace ferli
