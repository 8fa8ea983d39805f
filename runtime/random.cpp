/*
 * Mixes three 32-bit words with wrapping additions and rotations. Each line uses the word updated
 * just before it, so their order fixes the sequence.
 */
#include "runtime/random.h"

#include <bit>

namespace runtime {

uint32_t Random::random() {
  s0 = std::rotl(uint32_t(s0 + 0xB35FA137u), 2);
  s1 = std::rotr(uint32_t(s1 + 0x354C63F7u + s0), 1);
  s2 = s2 + 0x067B784Bu - s1;
  return (s0 ^ s2) + s1;
}

void Random::seedFrom(uint32_t t) {
  s0 = t;
  s1 = std::rotr(t, 1);
  s2 = std::rotr(t, 2);
}

void Random::seedRandom(pc::Machine& machine) { seedFrom(machine.read32(0x46C)); }

}  // namespace runtime
