/*
 * Converts between calendar dates and day counts from 1 January 1980, and runs a clock on top of
 * them. The clock stores a base in hundredths of a second and the virtual time at which that base
 * was true; reading adds the time elapsed since and splits the sum. Changing only the date or only
 * the time reads the clock first and then sets a new base. Nothing here validates on setting, so
 * callers check their values beforehand.
 */
#include "pc/dos/clock.h"

#include "pc/dos/dos.h"

namespace pc {
namespace {

constexpr int64_t kHundredthsPerDay = 24 * 60 * 60 * 100;

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must already be 1 to 12.
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t unixDays(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, keeping yoe within 0 to 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// 3652 days: ten years of 365 plus the leap days of 1972 and 1976.
const int64_t kDosEpoch = unixDays(1980, 1, 1);

}  // namespace

int64_t daysFromCivil(int year, int month, int day) {
  return unixDays(year, month, day) - kDosEpoch;
}

void civilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t z = days + kDosEpoch + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March = 0, so 10 and 11 are January and February, which take the next
  // calendar year below.
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2));
}

bool validDosDate(int year, int month, int day) {
  // The month is checked before daysInMonth uses it as an index.
  if (year < 1980 || year > 2099 || month < 1 || month > 12) return false;
  return day >= 1 && day <= daysInMonth(year, month);
}

bool validDosTime(int hour, int minute, int second, int hundredths) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
         hundredths >= 0 && hundredths <= 99;
}

void DosClock::set(const DosDate& date, const DosTime& time, Time at) {
  baseHundredths_ = daysFromCivil(date.year, date.month, date.day) * kHundredthsPerDay +
                    ((time.hour * 60 + time.minute) * 60 + time.second) * 100 + time.hundredths;
  baseTime_ = at;
  set_ = true;
}

void DosClock::get(Time now, DosDate& date, DosTime& time) const {
  // A time before the base counts as no time elapsed, so the clock never reads earlier than it was
  // set.
  int64_t elapsed = now > baseTime_ ? (now - baseTime_) / (10 * kMillisecond) : 0;
  int64_t total = baseHundredths_ + elapsed;
  int64_t days = total / kHundredthsPerDay;
  int64_t inDay = total % kHundredthsPerDay;
  civilFromDays(days, date.year, date.month, date.day);
  // 1 January 1980 was a Tuesday (0 = Sunday).
  date.weekday = int((days + 2) % 7);
  // For example, 4530050 hundredths into the day split into 12:35:00.50.
  time.hundredths = int(inDay % 100);
  time.second = int(inDay / 100 % 60);
  time.minute = int(inDay / 6000 % 60);
  time.hour = int(inDay / 360000);
}

void DosClock::setDate(int year, int month, int day, Time now) {
  DosDate date;
  DosTime time;
  get(now, date, time);
  // The weekday still belongs to the old date, but set does not use it and get works it out
  // afresh.
  date.year = year;
  date.month = month;
  date.day = day;
  set(date, time, now);
}

void DosClock::setTime(int hour, int minute, int second, int hundredths, Time now) {
  DosDate date;
  DosTime time;
  get(now, date, time);
  set(date, DosTime{hour, minute, second, hundredths}, now);
}

}  // namespace pc
