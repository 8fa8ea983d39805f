/*
 * Checks the date arithmetic, the validity rules and the running clock on their own, with no
 * machine behind them. Day counts start at 0 on 1 January 1980. The clock is handed the virtual
 * time on each call, so the tests choose how much time passes between a set and a get.
 */
#include "pc/dos/clock.h"

#include <gtest/gtest.h>

#include "pc/dos/dos.h"

namespace pc {
namespace {

TEST(DosCalendar, DaysRoundTripAcrossLeapRules) {
  struct Day {
    int y, m, d;
    int64_t days;
  };
  // 1980 is a leap year, so 1 March is day 31 + 29 = 60. From day 43829, the last of 2099, 1 March
  // 2100 is 1 + 31 + 28 days on, 43889.
  const Day cases[] = {
      {1980, 1, 1, 0},    {1980, 3, 1, 60},      {1981, 1, 1, 366},   {2000, 2, 29, 7364},
      {2000, 3, 1, 7365}, {2099, 12, 31, 43829}, {2100, 3, 1, 43889},  // 2100 is no leap year
  };
  for (const Day& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(daysFromCivil(c.y, c.m, c.d), c.days);
    int y, m, d;
    civilFromDays(c.days, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

TEST(DosCalendar, ValidDatesAndTimes) {
  EXPECT_TRUE(validDosDate(1980, 1, 1));
  EXPECT_TRUE(validDosDate(2099, 12, 31));
  EXPECT_TRUE(validDosDate(2000, 2, 29));
  EXPECT_TRUE(validDosDate(1996, 2, 29));
  EXPECT_FALSE(validDosDate(1979, 12, 31));
  // The day count above runs past 2099, but a DOS date may not.
  EXPECT_FALSE(validDosDate(2100, 1, 1));
  EXPECT_FALSE(validDosDate(1995, 2, 29));
  EXPECT_FALSE(validDosDate(1995, 4, 31));
  EXPECT_FALSE(validDosDate(1995, 13, 1));
  EXPECT_FALSE(validDosDate(1995, 0, 1));
  EXPECT_FALSE(validDosDate(1995, 1, 0));
  EXPECT_TRUE(validDosTime(23, 59, 59, 99));
  EXPECT_TRUE(validDosTime(0, 0, 0, 0));
  EXPECT_FALSE(validDosTime(24, 0, 0, 0));
  EXPECT_FALSE(validDosTime(0, 60, 0, 0));
  EXPECT_FALSE(validDosTime(0, 0, 60, 0));
  EXPECT_FALSE(validDosTime(0, 0, 0, 100));
  EXPECT_FALSE(validDosTime(-1, 0, 0, 0));
}

TEST(DosClockTest, RunsWithVirtualTimeOverMidnightAndTheYear) {
  DosClock clock;
  clock.set(DosDate{1999, 12, 31, 5}, DosTime{23, 59, 59, 50}, 10 * kSecond);
  DosDate date;
  DosTime time;
  // 0.6 s after 23:59:59.50 is 60.10 s into the last minute, so 0.10 s into the new year.
  clock.get(10 * kSecond + 600 * kMillisecond, date, time);
  EXPECT_EQ(date.year, 2000);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.weekday, 6);  // a Saturday
  EXPECT_EQ(time.hour, 0);
  EXPECT_EQ(time.minute, 0);
  EXPECT_EQ(time.second, 0);
  EXPECT_EQ(time.hundredths, 10);

  // Setting the date keeps the running time of day, and the reverse.
  clock.setDate(1995, 6, 24, 20 * kSecond);
  // 10 s after 23:59:59.50 the time of day is 00:00:09.50, which the new date must leave alone.
  clock.get(20 * kSecond, date, time);
  EXPECT_EQ(date.day, 24);
  EXPECT_EQ(date.weekday, 6);
  EXPECT_EQ(time.second, 9);
  EXPECT_EQ(time.hundredths, 50);
  clock.setTime(12, 30, 0, 0, 20 * kSecond);
  clock.get(20 * kSecond + 90 * kSecond, date, time);
  EXPECT_EQ(date.day, 24);
  EXPECT_EQ(time.hour, 12);
  EXPECT_EQ(time.minute, 31);
  EXPECT_EQ(time.second, 30);
}

}  // namespace
}  // namespace pc
