// The 8253/8254 timer, channel 0 (ports 40h and 43h): modes 2 and 3, counts
// loaded low then high byte, latched reads; its output raises IRQ0.
#pragma once
#include <cstdint>

#include "pc/machine.h"
namespace pc {
class Pit final : public Device {
 public:
  explicit Pit(Machine& machine);
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
  // Input clocks per IRQ0 period (65536 for count 0).
  uint32_t period() const;
  Time nextEvent(Time now) const override {
    return edgeTime_ == kNever ? kNever : edgeTime_ > now ? edgeTime_ : now + 1;
  }
  // At every poll point: one comparison until the next output edge.
  void advanceTo(Time t) override {
    if (t >= edgeTime_) advanceEdges(t);
  }
  // Channel 0's mode (0-5, 6 and 7 read as 2 and 3) and its readable
  // counter at the machine's current time (tests and tools).
  uint8_t mode() const { return mode_; }
  uint16_t counter();

 private:
  uint16_t valueAt(int64_t clock) const;
  void load(uint32_t count, int64_t clock);
  void advanceEdges(Time t);
  // After a change of running_, periodStart_ or reload_.
  void noteEdgeTime();

  Machine& machine_;
  uint8_t mode_ = 3;
  uint8_t access_ = 3;        // 1 low byte, 2 high byte, 3 low then high
  bool writeLowNext_ = true;  // byte flip-flops of the lo/hi access
  bool readLowNext_ = true;
  uint8_t writtenLow_ = 0;
  bool running_ = true;      // false from the control word until a count
  uint16_t frozen_ = 0;      // the counter while it waits for a count
  uint32_t reload_ = 65536;  // clocks of the current period
  uint32_t nextReload_ = 0;  // a count written while running (0 = none)
  int64_t periodStart_ = 0;  // input clock at which the current period began
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool latchLowNext_ = true;
  // First time at which the current period ends (kNever while stopped).
  Time edgeTime_ = kNever;
};
}  // namespace pc
