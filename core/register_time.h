// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the register's clock (u32 seconds since 1970-01-01
// 00:00:00 in the register's local time) and its six-byte broken-down time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferli {

// Byte positions of a broken-down time.
inline constexpr std::size_t kTimeSecond = 0;
inline constexpr std::size_t kTimeMinute = 1;
inline constexpr std::size_t kTimeHour = 2;
inline constexpr std::size_t kTimeDay = 3;    // 1..31
inline constexpr std::size_t kTimeMonth = 4;  // 1..12
inline constexpr std::size_t kTimeYear = 5;   // year - 1970
inline constexpr std::size_t kBrokenDownTimeSize = 6;

// Years before 2018 (year byte below this) have no valid time and give 0.
inline constexpr uint8_t kFirstValidYear = 48;

// Seconds of the broken-down time; 0 for a year before 2018. Fields outside
// their range are counted as they are: day 0 is the day before the 1st, hour
// 24 the next day, month 0 counts as January, and month 13 or more carries on
// past December with the lengths of months 8 to 12 (even 31, odd 30 days).
// A time past the last second of the 32-bit clock gives 0xFFFFFFFF.
uint32_t SecondsFromDate(const uint8_t date[6]);

// Broken-down time of the seconds; any value before 29.11.2022 23:00:00
// (1669762800) is taken as 0 and gives 01.01.1970 00:00:00.
void DateFromSeconds(uint32_t seconds, uint8_t date[6]);

}  // namespace ferli
