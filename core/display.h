// SPDX-License-Identifier: GPL-3.0-or-later
// The register's two 20-character display lines and the display currency.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

void PadLine1();
void PadLine2();
// Shows both lines at once and holds them until the next key.
void ShowNow();
// Copies the lines into the front panel's buffers unless a message is held.
void RefreshDisplay();
const uint8_t* PcLine1();  // PC character set, NUL-terminated
const uint8_t* PcLine2();

// Writes a C string (register spelling) into display line 1 or 2.
void SetLine1(const char* text);
void SetLine2(const char* text);
// Copies a register text field of size bytes into display line 2.
void CopyToLine2(const uint8_t* text, std::size_t size);

void ComposeStatusDisplay();
void FormatAmount(uint32_t value);
void ConvertAmount(uint32_t value, uint32_t multiplier);
void UseBaseCurrency();
void ToggleDisplayCurrency();

}  // namespace ferli
