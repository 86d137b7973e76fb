// SPDX-License-Identifier: GPL-3.0-or-later
// Power-up vote over the values the register keeps three times, so that a
// write interrupted between the copies (or a demo-mode booking, which changes
// only the first copy) is set back to agreement.
#pragma once

#include <array>
#include <cstddef>

#include "memory_layout.h"

namespace ferli {

// TripleValues of the SystemBlock that the vote covers, by width, in the
// order they are voted (offsets inside the SystemBlock).
inline constexpr std::array<std::size_t, 5> kVotedSystemU8 = {8, 11, 14, 17, sys::kOptions};
inline constexpr std::array<std::size_t, 6> kVotedSystemU16 = {
    sys::kPowerUpNumber, sys::kDeviceNumber, 274, sys::kJournalCount, 286, 292};
inline constexpr std::array<std::size_t, 8> kVotedSystemU32 = {530,         482, 494, 506,
                                                               sys::kClock, 518, 470, sys::kReportNumber};

// Switches demo mode off in all three copies (and saves the SystemBlock),
// then votes every TripleValue of the WorkingSet and of the CounterTable.
// Each corrected triple adds 1 to the repair count ("KORREKTUR"). The
// counter entries are loaded and saved one by one; everything else is left
// in the WorkingSet for the caller to save.
void MajorityRepair();

}  // namespace ferli
