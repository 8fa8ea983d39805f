// The 8253/8254 timer, channel 0 (ports 40h and 43h): modes 2 and 3, counts
// loaded low then high byte, latched reads; its output raises IRQ0.
#pragma once
#include <cstdint>
#include "pc/machine.h"
namespace pc {
class Pit : public Device {
 public:
  explicit Pit(Machine& machine);
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
  // Input clocks per IRQ0 period (65536 for count 0).
  uint32_t period() const;
  Time nextEvent(Time now) const override;
  void advanceTo(Time t) override;
 private:
  Machine& machine_;
  struct State { uint8_t mode = 3, access = 3; uint32_t reload = 65536; bool lowNext = true;
    uint16_t pending = 0; bool latched = false; uint16_t latch = 0; bool latchLowNext = true;
    Time loadedAt = 0; Time nextIrq = 0; } s_;
};
}  // namespace pc
