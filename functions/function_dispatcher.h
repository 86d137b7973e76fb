// SPDX-License-Identifier: GPL-3.0-or-later
// The register's service menu: "Reset", a function number, "Enter", the
// access code, then the function's own dialogue on the display.
#pragma once

#include <cstdint>

namespace ferli {

// Runs the function that the function number selects with the current key.
void DispatchFunction();
// Starts a function as if it had been keyed, without asking for its code.
void RunFunction(uint16_t functionNumber);
uint16_t CurrentFunctionNumber();

// Set whenever the programming data may have changed since the last save.
bool DataModified();
void SetDataModified(bool modified);

// The answer to a function number the menu does not know.
void CatchAllFunction();

// Runs a print job of the menu: the function overview (23) and the reports;
// false for any other job.
bool RunFunctionPrintJob(uint8_t jobNumber);

}  // namespace ferli
