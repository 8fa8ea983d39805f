// The DOS clock: a calendar date and time of day that runs with virtual
// time from the moment it was set (at boot from the battery clock, later by
// the set-date and set-time services). The host clock is never touched.
#pragma once

#include <cstdint>

#include "pc/types.h"

namespace pc {

struct DosDate;
struct DosTime;

// Days since 1 January 1980 and back (no range checks).
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
bool validDosDate(int year, int month, int day);
bool validDosTime(int hour, int minute, int second, int hundredths);

class DosClock {
 public:
  // The clock reads `date` and `time` at virtual time `at`.
  void set(const DosDate& date, const DosTime& time, Time at);
  bool isSet() const { return set_; }
  void get(Time now, DosDate& date, DosTime& time) const;
  // Keep the time of day and change the date (or the reverse), both at `now`.
  void setDate(int year, int month, int day, Time now);
  void setTime(int hour, int minute, int second, int hundredths, Time now);

 private:
  bool set_ = false;
  int64_t baseHundredths_ = 0;  // hundredths of a second since 1980-01-01 00:00
  Time baseTime_ = 0;
};

}  // namespace pc
