// Basic types shared by every unit of the virtual PC.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

// Virtual time in nanoseconds since power-on. Both clocks count in it.
using Time = int64_t;
constexpr Time kNanosecond = 1;
constexpr Time kMicrosecond = 1000;
constexpr Time kMillisecond = 1000 * kMicrosecond;
constexpr Time kSecond = 1000 * kMillisecond;
constexpr Time kNever = std::numeric_limits<Time>::max();

// Dot clock of the 70 Hz modes and the timer input clock.
constexpr int64_t kDotClockHz = 25175000;
constexpr int64_t kPitClockHz = 1193182;
constexpr int kDotsPerLine = 800;
constexpr int kLinesPerFrame = 449;
constexpr int64_t kDotsPerFrame = int64_t(kDotsPerLine) * kLinesPerFrame;

// Whole dot-clock periods elapsed at time t, and the time of a dot count.
// Poll points convert at every call, so the common range (non-negative, up
// to ~100 days) uses 64-bit arithmetic on the reduced ratios (25175000 Hz is
// 1007 dots per 40000 ns, 1193182 Hz is 596591 clocks per 500000000 ns): the
// time is split into whole ratio periods and a remainder, so no product can
// overflow and every division is by a constant. Anything else is computed
// exactly in 128 bits; both give the same values.
namespace clockdetail {
constexpr int64_t kDotNs = 40000, kDotCount = 1007;
constexpr int64_t kPitNs = 500000000, kPitCount = 596591;
static_assert(kDotClockHz * kDotNs == kSecond * kDotCount);
static_assert(kPitClockHz * kPitNs == kSecond * kPitCount);
static_assert(kDotNs * kDotCount + kDotCount < (int64_t(1) << 32));
// floor(v * count / per) for v >= 0. Unsigned: a division by a constant is
// then a multiply and a shift, without the fix-ups for negative values.
constexpr int64_t scaleDown(int64_t v, int64_t per, int64_t count) {
  const uint64_t u = uint64_t(v), p = uint64_t(per), c = uint64_t(count);
  return int64_t(u / p * c + u % p * c / p);
}
// ceil(v * per / count) for v >= 0
constexpr int64_t scaleUp(int64_t v, int64_t count, int64_t per) {
  const uint64_t u = uint64_t(v), p = uint64_t(per), c = uint64_t(count);
  return int64_t(u / c * p + (u % c * p + c - 1) / c);
}
// Largest value whose scaled result still fits in 63 bits.
constexpr int64_t kDotsLimit = std::numeric_limits<int64_t>::max() / kDotNs - 1;
constexpr int64_t kPitLimit = std::numeric_limits<int64_t>::max() / kPitNs - 1;
}  // namespace clockdetail

// The dot clock's remainders times its ratio stay below 2^32 (1007 x 40000),
// so their division is a 32-bit one.
inline int64_t dotsAt(Time t) {
  using namespace clockdetail;
  if (t >= 0) {
    const uint64_t u = uint64_t(t), q = u / kDotNs;
    const uint32_t r = uint32_t(u - q * kDotNs);
    return int64_t(q * kDotCount + r * uint32_t(kDotCount) / uint32_t(kDotNs));
  }
  return int64_t((__int128)t * kDotClockHz / kSecond);
}
inline Time timeOfDots(int64_t dots) {
  // First nanosecond at which dotsAt() reaches `dots` (ceil division).
  using namespace clockdetail;
  if (dots >= 0 && dots <= kDotsLimit) {
    const uint64_t u = uint64_t(dots), q = u / kDotCount;
    const uint32_t r = uint32_t(u - q * kDotCount);
    return Time(q * kDotNs +
                (r * uint32_t(kDotNs) + uint32_t(kDotCount - 1)) / uint32_t(kDotCount));
  }
  return Time(((__int128)dots * kSecond + kDotClockHz - 1) / kDotClockHz);
}
inline int64_t pitClocksAt(Time t) {
  using namespace clockdetail;
  if (t >= 0) return scaleDown(t, kPitNs, kPitCount);
  return int64_t((__int128)t * kPitClockHz / kSecond);
}
inline Time timeOfPitClocks(int64_t clocks) {
  using namespace clockdetail;
  if (clocks >= 0 && clocks <= kPitLimit) return scaleUp(clocks, kPitCount, kPitNs);
  return Time(((__int128)clocks * kSecond + kPitClockHz - 1) / kPitClockHz);
}

// A real-mode segment:offset pair.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  uint32_t linear() const { return uint32_t(seg) * 16u + off; }
  bool isNull() const { return seg == 0 && off == 0; }
  friend bool operator==(FarPtr a, FarPtr b) = default;
};

// Register block of an interrupt or far call (the PMODE "real-mode call
// structure"). 16-bit callers use the low halves.
struct Regs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;  // set by DOS/BIOS services on error
  bool zero = false;   // zero flag (int 16h 01h: set when no key waits)
  // The word a 16-bit caller pushes before a far call whose callee pops it
  // (the player's 16-bit command routine takes its command so).
  uint16_t stackWord = 0;

  uint16_t ax() const { return uint16_t(eax); }
  uint16_t bx() const { return uint16_t(ebx); }
  uint16_t cx() const { return uint16_t(ecx); }
  uint16_t dx() const { return uint16_t(edx); }
  uint16_t si() const { return uint16_t(esi); }
  uint16_t di() const { return uint16_t(edi); }
  uint8_t al() const { return uint8_t(eax); }
  uint8_t ah() const { return uint8_t(eax >> 8); }
  uint8_t bl() const { return uint8_t(ebx); }
  uint8_t bh() const { return uint8_t(ebx >> 8); }
  uint8_t cl() const { return uint8_t(ecx); }
  uint8_t ch() const { return uint8_t(ecx >> 8); }
  uint8_t dl() const { return uint8_t(edx); }
  uint8_t dh() const { return uint8_t(edx >> 8); }
  void setAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
  void setBx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
  void setCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
  void setDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
  void setSi(uint16_t v) { esi = (esi & 0xFFFF0000u) | v; }
  void setDi(uint16_t v) { edi = (edi & 0xFFFF0000u) | v; }
  void setAl(uint8_t v) { eax = (eax & 0xFFFFFF00u) | v; }
  void setAh(uint8_t v) { eax = (eax & 0xFFFF00FFu) | (uint32_t(v) << 8); }
  void setBl(uint8_t v) { ebx = (ebx & 0xFFFFFF00u) | v; }
  void setBh(uint8_t v) { ebx = (ebx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
  void setCl(uint8_t v) { ecx = (ecx & 0xFFFFFF00u) | v; }
  void setCh(uint8_t v) { ecx = (ecx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
  void setDl(uint8_t v) { edx = (edx & 0xFFFFFF00u) | v; }
  void setDh(uint8_t v) { edx = (edx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
};

}  // namespace pc
