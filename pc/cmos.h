// The battery clock (ports 70h/71h): BCD time and date registers 0, 2, 4,
// 6-9 and 32h (century), running from the machine's virtual time.
#pragma once
#include <cstdint>
#include "pc/machine.h"
namespace pc {
class Cmos {
 public:
  explicit Cmos(Machine& machine);
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
 private:
  Machine& machine_;
  uint8_t index_ = 0;
};
}  // namespace pc
