// SPDX-License-Identifier: GPL-3.0-or-later
// One pass of the register's main loop, and its once-per-second clock.
#pragma once

#include <cstdint>

namespace ferli {

void RegisterCycle();
void ClockTick(uint32_t previous, uint32_t current);
// The clock update that every cycle and every clock tick runs.
void UpdateClock();

}  // namespace ferli
