// The functions that program the register on its own keys (except the
// article dialogue): currencies, texts, operators, commission, PIN, settings.
#pragma once

namespace ferli {

void CurrencyFunction();    // 100
void TextLinesFunction();   // 101 receipt heading, 107 price-level texts, 140 landlord texts; 126 ends at once
void OperatorFunction();    // 104
void CommissionFunction();  // 105
void ChangePinFunction();   // 106
void SettingsFunction();    // 108

}  // namespace ferli
