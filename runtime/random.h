// The main part's one pseudo-random generator: fixed sequence from its
// initial state unless seeded (only the last effect seeds it).
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace runtime {

struct Random {
  uint32_t s0 = 0x7834348Bu;
  uint32_t s1 = 0x78ED7F34u;
  uint32_t s2 = 0xA78332BFu;

  uint32_t random();
  // From the BIOS tick count at 0040:006Ch.
  void seedRandom(pc::Machine& machine);
  void seedFrom(uint32_t ticks);
};

}  // namespace runtime
