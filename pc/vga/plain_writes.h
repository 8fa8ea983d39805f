// The VGA's write path of most drawing, kept current with its registers:
// chain-4 or unchained addressing with nothing between the CPU byte and the
// planes (write mode 0, no rotation, logic or set/reset, bit mask FFh), so
// a byte write is a store into the enabled planes of its cell. With bit mask
// 00h every write mode stores the latches instead (the CPU byte is masked
// away), so that is a plain store of the latches. Reads in planar
// addressing, read mode 0, load the latches and return one plane. Apart from
// the VGA, the machine's inline write8 and read8 go through it.
#pragma once

#include <cstdint>

#include "pc/types.h"

namespace pc {

struct PlainWrites {
  // Bit 1: chain-4 (else planar); bit 2: the latches are stored.
  enum Kind : uint8_t { None = 0, Planar = 1, Chain4 = 2, PlanarLatch = 5, Chain4Latch = 6 };
  Kind kind = None;
  bool planarRead = false;       // planar addressing, read mode 0
  uint8_t readShift = 0;         // 8 x the read map select
  uint32_t mapMask = 0;          // byte p = FFh when plane p is enabled
  uint32_t start = 0, size = 0;  // the memory window, offsets from A0000h
  uint32_t* vram = nullptr;
  uint32_t* latch = nullptr;
  const Time* nextLineTime = nullptr;  // scan-out's
  bool* changed = nullptr;             // scan-out's flag of a change

  // The write of `value` at `offset` (from A0000h) at time `now`, when it is
  // a plain store that needs no catch-up of scan-out first: done, true.
  // Otherwise nothing happened and the VGA's full path must take it.
  bool store(uint32_t offset, uint8_t value, Time now) const {
    const uint32_t a = offset - start;
    if (kind == None || a >= size) return false;
    const bool chain4 = kind & Chain4;
    uint32_t& cell = vram[chain4 ? a & 0xFFFC : a & 0xFFFF];
    const uint32_t planes = chain4 ? mapMask & (0xFFu << ((a & 3) * 8)) : mapMask;
    const uint32_t d = (kind & 4) ? *latch : value * 0x01010101u;
    const uint32_t next = (cell & ~planes) | (d & planes);
    if (next == cell) return true;
    // Lines the beam has passed are drawn with the old contents first.
    if (now >= *nextLineTime) [[unlikely]]
      return false;
    *changed = true;
    cell = next;
    return true;
  }
  // The read at `offset` (from A0000h) when it is a planar read of mode 0:
  // the latches load the cell, the result is the read map's plane. Reads
  // change nothing scan-out shows, so no catch-up. Otherwise false.
  bool load(uint32_t offset, uint8_t& result) const {
    const uint32_t a = offset - start;
    if (!planarRead || a >= size) return false;
    *latch = vram[a & 0xFFFF];
    result = uint8_t(*latch >> readShift);
    return true;
  }
};

}  // namespace pc
