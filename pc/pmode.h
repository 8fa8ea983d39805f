// The PMODE extender as the 32-bit show programs see it: two bump memory
// regions handed over at start (free conventional memory and extended
// memory), interrupt handlers (one vector serves protected and real mode
// here), real-mode interrupts and far calls through the machine, and exit.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

struct MemoryRegion {
  uint32_t top = 0;    // first free linear address
  uint32_t limit = 0;  // one past the last usable address
};

class Pmode {
 public:
  explicit Pmode(Machine& machine);
  // All free conventional memory (from DOS's first free paragraph to A0000h,
  // capped by MachineConfig::lowMemoryLimit) and all extended memory.
  MemoryRegion lowRegion() const;
  MemoryRegion highRegion() const;
  // IRQ n's handler (vector 8 + n for IRQ 0-7).
  FarPtr irqHandler(int irq) const;
  void setIrqHandler(int irq, FarPtr entry);
  [[noreturn]] void exit(uint8_t code);

 private:
  Machine& machine_;
};

}  // namespace pc
