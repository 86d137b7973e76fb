// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_time.h"

#include "memory_layout.h"

namespace ferli {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t SecondsOfYear(unsigned year) { return (IsLeapYear(year) ? 366u : 365u) * kSecondsPerDay; }

// Months 1 to 7 have 31 days when odd, months from 8 on 31 days when even;
// February has 28 or 29. Months above 12 only occur in a malformed date.
uint32_t SecondsOfMonth(unsigned month, unsigned year) {
  unsigned days = 0;
  if (month == 2) {
    days = IsLeapYear(year) ? 29 : 28;
  } else if (month <= 7) {
    days = month % 2 == 1 ? 31 : 30;
  } else {
    days = month % 2 == 0 ? 31 : 30;
  }
  return days * kSecondsPerDay;
}

}  // namespace

uint32_t SecondsFromDate(const uint8_t date[6]) {
  if (date[kTimeYear] < kFirstValidYear) return 0;
  const unsigned year = 1970u + date[kTimeYear];
  // At most 255 years plus 254 months: far inside int64_t, clamped at the end.
  int64_t total = 0;
  for (unsigned y = 1970; y < year; ++y) total += SecondsOfYear(y);
  for (unsigned m = 1; m < date[kTimeMonth]; ++m) total += SecondsOfMonth(m, year);
  total += (int64_t{date[kTimeDay]} - 1) * kSecondsPerDay;
  total += int64_t{date[kTimeHour]} * 3600 + int64_t{date[kTimeMinute]} * 60 + date[kTimeSecond];
  if (total < 0) return 0;
  if (total > int64_t{UINT32_MAX}) return UINT32_MAX;
  return static_cast<uint32_t>(total);
}

void DateFromSeconds(uint32_t seconds, uint8_t date[6]) {
  uint32_t rest = seconds < sys::kEarliestClock ? 0 : seconds;
  unsigned year = 1970;
  while (rest >= SecondsOfYear(year)) {
    rest -= SecondsOfYear(year);
    ++year;
  }
  unsigned month = 1;
  while (rest >= SecondsOfMonth(month, year)) {
    rest -= SecondsOfMonth(month, year);
    ++month;
  }
  const uint32_t ofDay = rest % kSecondsPerDay;
  date[kTimeSecond] = static_cast<uint8_t>(ofDay % 60);
  date[kTimeMinute] = static_cast<uint8_t>(ofDay / 60 % 60);
  date[kTimeHour] = static_cast<uint8_t>(ofDay / 3600);
  date[kTimeDay] = static_cast<uint8_t>(rest / kSecondsPerDay + 1);
  date[kTimeMonth] = static_cast<uint8_t>(month);
  // The 32-bit clock ends in 2106, so the year always fits its byte.
  date[kTimeYear] = static_cast<uint8_t>(year - 1970);
}

}  // namespace ferli
