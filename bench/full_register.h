// SPDX-License-Identifier: GPL-3.0-or-later
// A register with every article, operator and text of the article table
// filled, for the benchmarks of the table editor.
#pragma once

namespace ferli::bench {

// Thirty articles with combinations and three prices, twelve operators,
// every heading and landlord text filled.
void ProgramFullRegister();

}  // namespace ferli::bench
