#include "runtime/clock.h"

#include "pc/dos/dos.h"

namespace runtime {

namespace {
int readBcd(pc::Machine& m, uint8_t reg) {
  m.outb(0x70, reg);
  uint8_t v = m.inb(0x71);
  return (v >> 4) * 10 + (v & 15);
}
}  // namespace

void restoreClock(pc::Machine& machine) {
  int seconds = readBcd(machine, 0), minutes = readBcd(machine, 2), hours = readBcd(machine, 4);
  machine.dos().setTime(hours, minutes, seconds, 0);
  int day = readBcd(machine, 7), month = readBcd(machine, 8), year = readBcd(machine, 9);
  // The battery clock keeps two digits of the year. Years 80-99 are 19xx;
  // 00-79 are 20xx, which DOS takes (it refuses years before 1980, so a
  // plain 1900 + year would leave the date stale on any machine set after
  // 1999).
  machine.dos().setDate(year >= 80 ? 1900 + year : 2000 + year, month, day);
}

}  // namespace runtime
