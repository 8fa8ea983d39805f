// The VGA's write path of most drawing, kept current with its registers:
// chain-4 or unchained addressing with nothing between the CPU byte and the
// planes (write mode 0, no rotation, logic or set/reset, bit mask FFh), so
// a byte write is a store into the enabled planes of its cell. Apart from
// the VGA, the machine's inline write8 stores through it.
#pragma once

#include <cstdint>

#include "pc/types.h"

namespace pc {

struct PlainWrites {
  enum Kind : uint8_t { None, Chain4, Planar };
  Kind kind = None;
  uint32_t mapMask = 0;          // byte p = FFh when plane p is enabled
  uint32_t start = 0, size = 0;  // the memory window, offsets from A0000h
  uint32_t* vram = nullptr;
  const Time* nextLineTime = nullptr;  // scan-out's
  bool* changed = nullptr;             // scan-out's flag of a change

  // The write of `value` at `offset` (from A0000h) at time `now`, when it is
  // a plain store that needs no catch-up of scan-out first: done, true.
  // Otherwise nothing happened and the VGA's full path must take it.
  bool store(uint32_t offset, uint8_t value, Time now) const {
    const uint32_t a = offset - start;
    if (kind == None || a >= size) return false;
    const bool chain4 = kind == Chain4;
    uint32_t& cell = vram[chain4 ? a & 0xFFFC : a & 0xFFFF];
    const uint32_t planes = chain4 ? mapMask & (0xFFu << ((a & 3) * 8)) : mapMask;
    const uint32_t next = (cell & ~planes) | (value * 0x01010101u & planes);
    if (next == cell) return true;
    // Lines the beam has passed are drawn with the old contents first.
    if (now >= *nextLineTime) [[unlikely]]
      return false;
    *changed = true;
    cell = next;
    return true;
  }
};

}  // namespace pc
