// SPDX-License-Identifier: GPL-3.0-or-later
// The register's four entry routines and their helpers. Every dialogue of the
// register is built from them: the caller puts its prompt on the display, sets
// the limits in the run state, calls a routine with the current key and acts on
// the result the routine leaves in the run state. Each routine consumes the key.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

// Empties the entry buffer: no characters, no decimal point.
void ClearEntry();

// Takes one key of an amount or number: digits, one decimal point with at most
// two decimals, "Enter" and "Storno". Sets the number status, the entered
// number (integer part, 16 bits) and shows the entry at the end of line 2.
void NumberEntry();

// The number entry as an amount in cents.
uint32_t EntryAmount();

// Takes one key of a five-digit code, shown as "X" per digit. Sets the PIN
// status (1 while typing, 2 when complete) and the entered number. An
// unfinished code or a "Storno" on an empty prompt sends the register back to
// idle.
void PinEntry();

// Takes one key of a text typed on the article keys into the text line behind
// the text start. Sets the text status and the window start of line 2.
void TextEntry();

// Starts a new text at the text start.
void ResetTextCursor();

// Asks "SIND SIE SICHER?" and takes one digit: yes/no answer 1 for "1" and
// "Enter", 0 for any other digit with "Enter", for "Enter" alone and for
// "Storno"; 3 while not yet answered.
void YesNoQuestion();

// Shows "WAHL UNZULÄSSIG" at once and holds it until the next key.
void ShowNotAllowed();

// Writes a 16-bit amount in cents as "%5u.%02u" into the amount text.
void FormatPrice(uint16_t value);

// False when a and b agree in their first n bytes or up to and including a
// common NUL before that; true otherwise.
bool TextsDiffer(const uint8_t* a, const uint8_t* b, std::size_t n);

// Appends text to the NUL-terminated line of n bytes. The line is first cut at
// n - 1, so it never grows beyond n - 1 characters and always ends with a NUL.
void AppendText(uint8_t* line, const uint8_t* text, std::size_t n);

}  // namespace ferli
