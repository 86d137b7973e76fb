// SPDX-License-Identifier: GPL-3.0-or-later
// Centring of the register's three receipt heading lines, for the menu
// command "&Zentrieren Überschrift" and for the table editor's apply when
// the settings ask for it (ZENTRIEREN).
#pragma once

#include <cstdint>

namespace ferli {

class RegisterSession;

// Centres the three heading lines (28 bytes each, back to back) in place:
// each line gets (27 - its length) / 2 blanks in front. A line that starts
// with a blank is taken as centred already, and it and the lines after it
// stay as they are; an empty line stays empty. True when at least one line
// was taken on (the data then count as changed, even where a line of 27
// characters stays as it is).
bool CentreHeadings(uint8_t* headingLines);

// The command: centres the register's heading lines and, when a line was
// taken on, stores the programming data and marks it modified.
void CentreRegisterHeadings(RegisterSession& session);

}  // namespace ferli
