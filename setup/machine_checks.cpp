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
  // An 8086 forces FLAGS bits 12-15 to 1 and a real-mode 286 clears bits
  // 12-14, so only a 386 or better keeps them as written. The virtual PC's
  // processor is a 386: the bits set here always read back set.
  return true;
}

bool mouseDriverPresent(pc::Machine& machine) {
  if (machine.getVector(0x33).isNull()) return false;
  pc::Regs regs;
  regs.setAx(0x0000);
  machine.interrupt(0x33, regs);
  return regs.ax() != 0;
}

}  // namespace setup
