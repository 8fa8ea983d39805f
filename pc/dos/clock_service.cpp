// Date and time: the DOS clock starts from the battery clock the first time
// a program asks (the battery clock runs with virtual time as well, so that
// is the same as reading it at boot) and then runs on its own; setting it
// changes only this clock.
#include "pc/dos/dos_impl.h"

namespace pc {
namespace {

int fromBcd(uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

}  // namespace

void Dos::Impl::startClock() {
  if (clock.isSet()) return;
  auto cmos = [this](uint8_t index) {
    machine.outb(0x70, index);
    return machine.inb(0x71);
  };
  uint8_t statusB = cmos(0x0B);
  bool binary = statusB & 0x04;
  bool hours24 = statusB & 0x02;
  auto value = [&](uint8_t raw) { return binary ? int(raw) : fromBcd(raw); };
  int second = value(cmos(0x00));
  int minute = value(cmos(0x02));
  uint8_t rawHour = cmos(0x04);
  int hour = value(rawHour & 0x7F);
  if (!hours24) hour = (hour % 12) + ((rawHour & 0x80) ? 12 : 0);
  int day = value(cmos(0x07));
  int month = value(cmos(0x08));
  int year = value(cmos(0x09));
  int century = value(cmos(0x32));
  if (century != 19 && century != 20) century = year >= 80 ? 19 : 20;
  year += century * 100;
  DosDate date{1980, 1, 1, 2};
  DosTime time{};
  if (validDosDate(year, month, day)) date = DosDate{year, month, day, 0};
  if (validDosTime(hour, minute, second, 0)) time = DosTime{hour, minute, second, 0};
  clock.set(date, time, machine.now());
}

DosDate Dos::getDate() {
  impl_->machine.poll();
  impl_->startClock();
  DosDate date;
  DosTime time;
  impl_->clock.get(impl_->machine.now(), date, time);
  return date;
}

DosTime Dos::getTime() {
  impl_->machine.poll();
  impl_->startClock();
  DosDate date;
  DosTime time;
  impl_->clock.get(impl_->machine.now(), date, time);
  return time;
}

bool Dos::setDate(int year, int month, int day) {
  impl_->machine.poll();
  if (!validDosDate(year, month, day)) return false;
  impl_->startClock();
  impl_->clock.setDate(year, month, day, impl_->machine.now());
  return true;
}

bool Dos::setTime(int hour, int minute, int second, int hundredths) {
  impl_->machine.poll();
  if (!validDosTime(hour, minute, second, hundredths)) return false;
  impl_->startClock();
  impl_->clock.setTime(hour, minute, second, hundredths, impl_->machine.now());
  return true;
}

}  // namespace pc
