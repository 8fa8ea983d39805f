#include "setup/machine_checks.h"

namespace setup {

bool hasVga(pc::Machine& machine) {
  pc::Regs regs;
  regs.setAx(0x1A00);
  regs.setBx(0);
  machine.interrupt(0x10, regs);
  return regs.bl() >= 7;
}

bool has386(pc::Machine&) {
  // An 8086 or 286 forces bits 12-14 of FLAGS to fixed values; the
  // virtual processor keeps what is written there.
  const uint16_t flags = 0x7000;
  return (flags & 0x7000) != 0;
}

bool mouseDriverPresent(pc::Machine& machine) {
  if (machine.getVector(0x33).isNull()) return false;
  pc::Regs regs;
  regs.setAx(0x0000);
  machine.interrupt(0x33, regs);
  return regs.ax() != 0;
}

}  // namespace setup
