// The 8259 interrupt controller (ports 20h/21h): masks, requests, in-service
// bits and end-of-interrupt; IRQ 0-7 at vectors 8-15.
#pragma once
#include <cstdint>

#include "pc/machine.h"
namespace pc {
class Pic {
 public:
  explicit Pic(Machine& machine);
  uint8_t readPort(uint16_t port);
  void writePort(uint16_t port, uint8_t value);
  void raise(int irq);  // edge: sets the request bit
  // Highest-priority request that is unmasked and not blocked by an
  // in-service IRQ of higher or equal priority, or -1.
  int pending() const;
  // Some request is unmasked (pending() may still hold it back): false
  // means pending() is -1, checked at every poll point.
  bool requestReady() const { return (irr_ & uint8_t(~imr_)) != 0; }
  void acknowledge(int irq);  // moves the request to in-service
  uint8_t mask() const;
  uint8_t requests() const { return irr_; }
  uint8_t inService() const { return isr_; }
  // Ends IRQ `irq`'s service (a handler that never returned).
  void endOfInterrupt(int irq);

 private:
  [[maybe_unused]] Machine& machine_;
  uint8_t imr_ = 0, irr_ = 0, isr_ = 0;
  bool readIsr_ = false;
  int initStep_ = 0;  // next ICW expected on port 21h (2-4), 0 = none
  bool needIcw3_ = false, needIcw4_ = false;
};
}  // namespace pc
