// The battery clock. Time and date registers are BCD, 24-hour, computed from
// the start date and time plus the machine's virtual time, so they never
// show an update in progress. Other registers are plain battery RAM.
#include "pc/cmos.h"

namespace pc {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(y + (month <= 2));
}

uint8_t bcd(int v) { return uint8_t(((v / 10) % 10) << 4 | (v % 10)); }

}  // namespace

Cmos::Cmos(Machine& machine) : machine_(machine) {
  const MachineConfig& c = machine.config();
  int y = c.startYear, mo = c.startMonth, d = c.startDay;
  int h = c.startHour, mi = c.startMinute, s = c.startSecond;
  // Out-of-range settings would give nonsense registers: clamp them.
  auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  y = clamp(y, 1900, 2099), mo = clamp(mo, 1, 12), d = clamp(d, 1, 31);
  h = clamp(h, 0, 23), mi = clamp(mi, 0, 59), s = clamp(s, 0, 59);
  startSeconds_ = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
  ram_[0x0A] = 0x26;  // 32.768 kHz time base, 1024 Hz rate; update not in progress
  ram_[0x0B] = 0x02;  // BCD, 24-hour
  ram_[0x0D] = 0x80;  // battery good
}

CmosDateTime Cmos::dateTime() const {
  int64_t secs = startSeconds_ + machine_.now() / kSecond;
  int64_t days = secs / 86400;
  int64_t rest = secs % 86400;
  CmosDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = int(rest / 3600);
  t.minute = int(rest / 60 % 60);
  t.second = int(rest % 60);
  t.weekday = int((days + 4) % 7) + 1;  // 1970-01-01 was a Thursday; 1 = Sunday
  return t;
}

uint8_t Cmos::readPort(uint16_t port) {
  if ((port & 1) == 0) return 0xFF;  // the index port is write-only
  CmosDateTime t = dateTime();
  switch (index_) {
    case 0x00:
      return bcd(t.second);
    case 0x02:
      return bcd(t.minute);
    case 0x04:
      return bcd(t.hour);
    case 0x06:
      return bcd(t.weekday);
    case 0x07:
      return bcd(t.day);
    case 0x08:
      return bcd(t.month);
    case 0x09:
      return bcd(t.year % 100);
    case 0x32:
      return bcd(t.year / 100);
    case 0x0A:
      return ram_[0x0A] & 0x7F;
    case 0x0C:
      return 0;  // no interrupt flags pending
    default:
      return ram_[index_];
  }
}

void Cmos::writePort(uint16_t port, uint8_t value) {
  if ((port & 1) == 0) {
    index_ = value & 0x7F;  // bit 7 masks NMI
    return;
  }
  switch (index_) {
    // The clock itself and its format stay as they are: the host's clock is
    // never set from the machine.
    case 0x00:
    case 0x02:
    case 0x04:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x32:
    case 0x0B:
    case 0x0C:
    case 0x0D:
      return;
    default:
      ram_[index_] = value;
  }
}

}  // namespace pc
