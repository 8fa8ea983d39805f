// The extender's services over the machine: the two memory regions, IRQ
// vectors and exit through DOS.
#include "pc/pmode.h"

#include <algorithm>

#include "pc/dos/dos.h"

namespace pc {

namespace {
constexpr uint32_t kConventionalEnd = 0xA0000;
constexpr uint32_t kExtendedStart = 0x100000;
}  // namespace

Pmode::Pmode(Machine& machine) : machine_(machine) {}

MemoryRegion Pmode::lowRegion() const {
  uint32_t top = std::min(machine_.dos().freeConventionalStart(), kConventionalEnd);
  uint32_t limit = kConventionalEnd;
  uint32_t cap = machine_.config().lowMemoryLimit;
  if (cap != 0 && uint64_t(top) + cap < limit) limit = top + cap;
  return MemoryRegion{top, limit};
}

MemoryRegion Pmode::highRegion() const {
  return MemoryRegion{kExtendedStart, machine_.extendedMemoryEnd()};
}

namespace {
// IRQ 0-7 sit at vectors 8-15, IRQ 8-15 at 70h-77h.
uint8_t vectorOfIrq(int irq) { return uint8_t(irq < 8 ? 8 + irq : 0x70 + (irq - 8)); }
}  // namespace

FarPtr Pmode::irqHandler(int irq) const { return machine_.getVector(vectorOfIrq(irq & 15)); }

void Pmode::setIrqHandler(int irq, FarPtr entry) {
  machine_.setVector(vectorOfIrq(irq & 15), entry);
}

void Pmode::exit(uint8_t code) { machine_.dos().exit(code); }

}  // namespace pc
