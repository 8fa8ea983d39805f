// The address space: RAM below A0000h (vector table, BIOS data area,
// conventional memory), the VGA's window at A0000h-BFFFFh, the ROM area up to
// FFFFFh (read-only; entry addresses live there), extended memory from
// 100000h. Outside all of these reads give FFh and writes are lost, as on an
// open bus.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "pc/machine_impl.h"

namespace pc {

uint32_t Machine::extendedMemoryEnd() const {
  return kRealModeEnd + uint32_t(impl_->extended.size());
}

uint8_t Machine::read8Other(uint32_t a) {
  Impl& m = *impl_;
  if (a < kVideoStart) return m.low[a];
  if (a < kVideoEnd) return m.vga->readMem(a - kVideoStart);
  if (a < kRealModeEnd) return m.low[a];
  uint64_t e = uint64_t(a) - kRealModeEnd;
  return e < m.extended.size() ? m.extended[e] : 0xFF;
}

void Machine::write8Other(uint32_t a, uint8_t v) {
  Impl& m = *impl_;
  if (a < kVideoStart) {
    m.low[a] = v;
  } else if (a < kVideoEnd) {
    m.vga->writeMem(a - kVideoStart, v);
  } else if (a >= kRealModeEnd) {
    uint64_t e = uint64_t(a) - kRealModeEnd;
    if (e < m.extended.size()) m.extended[e] = v;
  }
}

// Words in conventional memory (the player block, the BIOS data area) are
// read in one go, counted as the byte reads they are.
uint16_t Machine::read16(uint32_t a) {
  Impl& m = *impl_;
  if (a < kVideoStart - 1) {
    m.activity += 2;
    return uint16_t(m.low[a] | m.low[a + 1] << 8);
  }
  return uint16_t(read8(a) | (read8(a + 1) << 8));
}
void Machine::write16(uint32_t a, uint16_t v) {
  write8(a, uint8_t(v));
  write8(a + 1, uint8_t(v >> 8));
}
uint32_t Machine::read32(uint32_t a) {
  Impl& m = *impl_;
  if (a < kVideoStart - 3) {
    m.activity += 4;
    const uint8_t* p = m.low.data() + a;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  return uint32_t(read16(a)) | (uint32_t(read16(a + 2)) << 16);
}
void Machine::write32(uint32_t a, uint32_t v) {
  write16(a, uint16_t(v));
  write16(a + 2, uint16_t(v >> 16));
}

namespace {
// The part of [a, a+n) that lies entirely in the video window, if all of it.
bool inVideo(uint32_t a, uint32_t n) { return a >= kVideoStart && uint64_t(a) + n <= kVideoEnd; }
}  // namespace

void Machine::writeBytes(uint32_t a, const void* source, uint32_t n) {
  Impl& m = *impl_;
  const auto* s = static_cast<const uint8_t*>(source);
  if (!inVideo(a, n)) {
    for (uint32_t i = 0; i < n; ++i) write8(a + i, s[i]);
    return;
  }
  m.activity += n;  // as many calls as the byte loop
  m.vga->writeMemBlock(a - kVideoStart, s, n);
}

void Machine::readBlock(uint32_t a, void* dest, uint32_t n) {
  impl_->pollPoint(*this);
  auto* d = static_cast<uint8_t*>(dest);
  if (inVideo(a, n)) return impl_->vga->readMemBlock(a - kVideoStart, d, n);
  for (uint32_t i = 0; i < n; ++i) d[i] = read8(a + i);
}

void Machine::writeBlock(uint32_t a, const void* source, uint32_t n) {
  impl_->pollPoint(*this);
  const auto* s = static_cast<const uint8_t*>(source);
  if (inVideo(a, n)) return impl_->vga->writeMemBlock(a - kVideoStart, s, n);
  for (uint32_t i = 0; i < n; ++i) write8(a + i, s[i]);
}

void Machine::fillBlock(uint32_t a, uint8_t value, uint32_t n) {
  impl_->pollPoint(*this);
  if (inVideo(a, n)) return impl_->vga->fillMemBlock(a - kVideoStart, value, n);
  for (uint32_t i = 0; i < n; ++i) write8(a + i, value);
}

void Machine::copyBlock(uint32_t dest, uint32_t source, uint32_t n) {
  impl_->pollPoint(*this);
  if (inVideo(dest, n) && inVideo(source, n))
    return impl_->vga->copyMemBlock(dest - kVideoStart, source - kVideoStart, n);
  for (uint32_t i = 0; i < n; ++i) write8(dest + i, read8(source + i));
}

uint8_t* Machine::ram(uint32_t a, uint32_t n) {
  Impl& m = *impl_;
  uint64_t end = uint64_t(a) + n;
  if (end <= kVideoStart) return m.low.data() + a;
  if (a >= kRealModeEnd && end <= extendedMemoryEnd())
    return m.extended.data() + (a - kRealModeEnd);
  char where[64];
  std::snprintf(where, sizeof where, "pc: no RAM at %05Xh (%u bytes)", a, n);
  throw std::out_of_range(where);
}

}  // namespace pc
