// The PC clock as the register sees it: local time as seconds since 1970.
// The register core never reads the system clock itself; hosts and tests
// may put a fixed clock in its place.
#pragma once

#include <cstdint>
#include <functional>

namespace ferli {

// Local wall-clock time: the calendar time shifted by the local offset from
// UTC, daylight saving time included.
uint32_t LocalWallClockSeconds();

uint32_t PcClockSeconds();
void SetPcClock(std::function<uint32_t()> source);  // empty: wall clock again

}  // namespace ferli
