// The battery clock: BCD registers from the start date plus virtual time.
#include "pc/cmos.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

uint8_t reg(Machine& m, uint8_t index) {
  m.outb(0x70, index);
  return m.inb(0x71);
}

TEST(Cmos, RegistersAreBcdAndRunWithVirtualTime) {
  struct Case {
    int y, mo, d, h, mi, s;
    Time after;
    // seconds minutes hours weekday day month year century
    std::vector<uint8_t> expect;
  };
  const Case cases[] = {
      {1995, 6, 24, 12, 0, 0, 0, {0x00, 0x00, 0x12, 0x07, 0x24, 0x06, 0x95, 0x19}},
      {1995, 6, 24, 12, 59, 59, 2 * kSecond, {0x01, 0x00, 0x13, 0x07, 0x24, 0x06, 0x95, 0x19}},
      {1999, 12, 31, 23, 59, 58, 3 * kSecond, {0x01, 0x00, 0x00, 0x07, 0x01, 0x01, 0x00, 0x20}},
      {1996, 2, 28, 23, 59, 59, 1 * kSecond, {0x00, 0x00, 0x00, 0x05, 0x29, 0x02, 0x96, 0x19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " +" << c.after);
    MachineConfig config;
    config.startYear = c.y, config.startMonth = c.mo, config.startDay = c.d;
    config.startHour = c.h, config.startMinute = c.mi, config.startSecond = c.s;
    Machine m(config);
    m.spend(c.after);
    std::vector<uint8_t> got;
    for (uint8_t i : {0x00, 0x02, 0x04, 0x06, 0x07, 0x08, 0x09, 0x32}) got.push_back(reg(m, i));
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(reg(m, 0x0A) & 0x80, 0);     // never an update in progress
    EXPECT_EQ(reg(m, 0x0B) & 0x06, 0x02);  // BCD, 24-hour
  }
}

TEST(Cmos, TimeRegistersIgnoreWritesBatteryRamKeepsThem) {
  Machine m(MachineConfig{});
  m.outb(0x70, 0x04);
  m.outb(0x71, 0x05);
  EXPECT_EQ(reg(m, 0x04), 0x12);
  m.outb(0x70, 0x40);
  m.outb(0x71, 0x5A);
  EXPECT_EQ(reg(m, 0x40), 0x5A);
  EXPECT_EQ(reg(m, 0x80 | 0x04), 0x12);  // bit 7 of the index masks NMI only
}

TEST(Cmos, BiosTickCountStartsAtTheTimeOfDay) {
  Machine m(MachineConfig{});  // 12:00:00
  EXPECT_NEAR(double(m.read32(0x46C)), 12 * 3600 * 1193182.0 / 65536, 1);
}

}  // namespace
}  // namespace pc
