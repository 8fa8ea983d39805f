// The battery clock (ports 70h/71h): BCD time and date registers 0, 2, 4,
// 6-9 and 32h (century), running from the machine's virtual time.
#pragma once
#include <array>
#include <cstdint>

#include "pc/machine.h"
namespace pc {
struct CmosDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 1;  // 1 = Sunday ... 7 = Saturday
};
class Cmos {
 public:
  explicit Cmos(Machine& machine);
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
  // The clock's date and time at the machine's current virtual time.
  CmosDateTime dateTime() const;

 private:
  Machine& machine_;
  uint8_t index_ = 0;
  int64_t startSeconds_ = 0;  // seconds since 1970-01-01 (local) at power-on
  std::array<uint8_t, 128> ram_{};
};
}  // namespace pc
