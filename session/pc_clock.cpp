// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc_clock.h"

#include <charconv>
#include <ctime>
#include <utility>

namespace ferli {

namespace {

// Gives the time as a 32-bit count of local seconds since 1970, and turns a written time into the
// same count. A replaceable source, kept in a function-local static, answers PcClockSeconds; while
// it is empty, the system's wall clock does. ParseClock does not touch that source: it checks the
// layout, reads the digits, checks the ranges and only then converts.
std::function<uint32_t()>& ClockSource() {
  static std::function<uint32_t()> source;
  return source;
}

bool ReadField(std::string_view text, std::size_t at, std::size_t width, unsigned& value) {
  if (at + width > text.size()) return false;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The loop above let only digits through, so the result of from_chars needs no check for the
  // short fields read here.
  std::from_chars(text.data() + at, text.data() + at + width, value);
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year. For 1970-01-01 the year becomes 1969: era 4, year of era 369, day of year
  // 306, day of era 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

uint32_t LocalWallClockSeconds() {
  const std::time_t now = std::time(nullptr);
#ifdef _WIN32
  return static_cast<uint32_t>(now + ferli_local_offset(now));
#else
  std::tm local{};
  // Without a local time the count falls back to plain UTC seconds.
  if (localtime_r(&now, &local) == nullptr) return static_cast<uint32_t>(now);
  return static_cast<uint32_t>(now + local.tm_gmtoff);
#endif
}

uint32_t PcClockSeconds() {
  const auto& source = ClockSource();
  return source ? source() : LocalWallClockSeconds();
}

void SetPcClock(std::function<uint32_t()> source) { ClockSource() = std::move(source); }

std::optional<uint32_t> ParseClock(std::string_view text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  if (!ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) || !ReadField(text, 8, 2, day) ||
      !ReadField(text, 11, 2, hour) || !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth uses it as an index. 2105 is the last whole year that
  // fits, as 32 bits run out in February 2106.
  if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  if (seconds > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<uint32_t>(seconds);
}

}  // namespace ferli
