// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock as the register sees it: local time as seconds since 1970.
// The register core never reads the system clock itself; hosts and tests
// may put a fixed clock in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ferli {

// Local wall-clock time: the calendar time shifted by the local offset from
// UTC, daylight saving time included.
uint32_t LocalWallClockSeconds();

uint32_t PcClockSeconds();
// Local time "YYYY-MM-DDTHH:MM:SS" as seconds since 1970; nothing when the
// text is not such a time or lies outside kClockRange.
std::optional<uint32_t> ParseClock(std::string_view text);
inline constexpr const char* kClockRange = "1970-01-01T00:00:00 to 2105-12-31T23:59:59";

void SetPcClock(std::function<uint32_t()> source);  // empty: wall clock again

}  // namespace ferli
