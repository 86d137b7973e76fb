// SPDX-License-Identifier: GPL-3.0-or-later
// What every function of the service menu shares: its title, the access
// code prompt of its first call, and its end.
#pragma once

#include <cstdint>

namespace ferli {

// The function's title of exactly 24 characters (name, blanks, number in
// columns 22 to 24), or nullptr for a number without a title.
const char* FunctionTitle(uint16_t functionNumber);

// First call of a protected function: line 1 := its title, the accepted
// codes, mode "8". The dispatcher then shows the code prompt.
void AskForCode(uint16_t expectedPin, uint16_t secondExpectedPin = 0);

// The access codes as they are compared on the keys.
uint16_t PinCode();  // the PIN of the PIN area
uint16_t MasterPinCode();
uint16_t LandlordCodeValue();
uint16_t ServiceCodeValue();
uint16_t SecondServiceCodeValue();

// Ends the running function: mode "4".
void EndFunction();

}  // namespace ferli
