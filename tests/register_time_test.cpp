// SPDX-License-Identifier: GPL-3.0-or-later
#include "register_time.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>

namespace ferli {
namespace {

using Date = std::array<uint8_t, 6>;  // second, minute, hour, day, month, year - 1970

Date D(unsigned day, unsigned month, unsigned year, unsigned hour = 0, unsigned minute = 0, unsigned second = 0) {
  return {static_cast<uint8_t>(second), static_cast<uint8_t>(minute), static_cast<uint8_t>(hour),
          static_cast<uint8_t>(day),    static_cast<uint8_t>(month),  static_cast<uint8_t>(year - 1970)};
}

Date ToDate(uint32_t seconds) {
  Date date{};
  DateFromSeconds(seconds, date.data());
  return date;
}

struct KnownTime {
  uint32_t seconds;
  Date date;
};

// Fixed points of the clock, from a civil-calendar reference.
const KnownTime kKnownTimes[] = {
    {1669762800u, D(29, 11, 2022, 23)},          // the earliest clock the register keeps
    {1672531199u, D(31, 12, 2022, 23, 59, 59)},  // last second of a year
    {1672531200u, D(1, 1, 2023)},
    {1709164800u, D(29, 2, 2024)},  // leap day
    {1709251199u, D(29, 2, 2024, 23, 59, 59)},
    {1709251200u, D(1, 3, 2024)},
    {1735689599u, D(31, 12, 2024, 23, 59, 59)},  // end of a leap year
    {1754006399u, D(31, 7, 2025, 23, 59, 59)},   // July and August both have 31 days
    {1756684799u, D(31, 8, 2025, 23, 59, 59)},
    {4107542400u, D(1, 3, 2100)},             // 2100 is no leap year
    {4294967295u, D(7, 2, 2106, 6, 28, 15)},  // last second of the 32-bit clock
};

TEST(RegisterTimeTest, KnownTimesConvertBothWays) {
  for (const KnownTime& known : kKnownTimes) {
    SCOPED_TRACE(known.seconds);
    EXPECT_EQ(ToDate(known.seconds), known.date);
    EXPECT_EQ(SecondsFromDate(known.date.data()), known.seconds);
  }
}

TEST(RegisterTimeTest, EveryDayFrom2018AgreesWithTheCivilCalendar) {
  using namespace std::chrono;
  const sys_days first = year{2018} / January / 1;
  const sys_days last = year{2106} / February / 6;  // 12:34:56 on the 7th is past the clock
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd{day};
    const Date expected = D(static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                            static_cast<unsigned>(static_cast<int>(ymd.year())), 12, 34, 56);
    const auto seconds = static_cast<uint32_t>(day.time_since_epoch().count()) * 86400u + 12u * 3600u + 34u * 60u + 56u;
    ASSERT_EQ(SecondsFromDate(expected.data()), seconds) << static_cast<int>(ymd.year());
    if (seconds >= 1669762800u) {  // earlier clocks read as 1970, checked below
      ASSERT_EQ(ToDate(seconds), expected) << seconds;
    }
  }
}

TEST(RegisterTimeTest, ClockBeforeTheEarliestTimeReadsAsStartOf1970) {
  for (const uint32_t seconds : {0u, 1u, 86400u, 1514764800u, 1669762799u}) {
    EXPECT_EQ(ToDate(seconds), D(1, 1, 1970)) << seconds;
  }
}

TEST(RegisterTimeTest, YearsBefore2018GiveZero) {
  EXPECT_EQ(SecondsFromDate(D(31, 12, 2017, 23, 59, 59).data()), 0u);
  EXPECT_EQ(SecondsFromDate(D(1, 1, 1970).data()), 0u);
  EXPECT_EQ(SecondsFromDate(D(1, 1, 2018).data()), 1514764800u);
}

TEST(RegisterTimeTest, FieldsOutOfRangeCarryOver) {
  struct Case {
    Date date;
    uint32_t seconds;
  };
  const Case cases[] = {
      {D(0, 3, 2024), 1709164800u},                  // day 0: the day before the 1st (29.02.2024)
      {D(32, 1, 2023), 1675209600u},                 // 01.02.2023
      {D(31, 12, 2022, 24), 1672531200u},            // hour 24: 01.01.2023
      {D(1, 0, 2023), 1672531200u},                  // month 0 counts as January
      {D(1, 13, 2022), 1672531200u},                 // month 13: January of the next year
      {D(1, 14, 2022), 1672531200u + 30u * 86400u},  // month 13 has 30 days
      {D(1, 1, 2225), 4294967295u},                  // past the 32-bit clock: its last second
      {D(255, 255, 2225, 255, 255, 255), 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.date));
    EXPECT_EQ(SecondsFromDate(c.date.data()), c.seconds);
  }
}

}  // namespace
}  // namespace ferli
