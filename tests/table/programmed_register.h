// SPDX-License-Identifier: GPL-3.0-or-later
// A register programmed so that every sheet of the article table holds
// something: articles on some keys (key 24 and key 14 among them), empty
// rows, every print mode, combinations, headings, tax number, settings,
// operators with free slots of key 255, 0 and 32, commission, price-level
// names, currencies, landlord texts and notes.
#pragma once

namespace ferli::test {

void ProgramRegisterForEverySheet();

}  // namespace ferli::test
