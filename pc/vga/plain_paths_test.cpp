// The machine's short paths into video memory (map mask writes, latch
// stores under bit mask 00h, planar reads, short one-plane fills) against
// the VGA's general byte path run on a register file of its own with the
// same register writes.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/vga/memory_access.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_state.h"

namespace pc {
namespace {

constexpr uint32_t kWindow = 0xA0000;

// A machine and a reference register file that see the same writes.
class Twin {
 public:
  Twin(uint8_t mode, bool unchain) : machine_(MachineConfig{}) {
    machine_.vga().setMode(mode);
    vgahw::applyMode(ref_, mode, Vga::defaultFont());
    // A pattern that differs per plane, so kept and written planes differ,
    // written plane by plane in planar addressing, then the mode's again.
    const uint8_t memoryMode = unchain ? 0x06 : ref_.seq[4];
    const uint8_t graphicsMode = ref_.gc[5], memoryMap = ref_.gc[6];
    seq(4, 0x06);
    gc(5, 0x00);
    gc(6, 0x05);
    for (int p = 0; p < 4; ++p) {
      seq(2, uint8_t(1 << p));
      for (uint32_t a = 0; a < 0x10000; ++a) write(a, uint8_t((a * 0x9E3779B1u) >> (p * 8)));
    }
    seq(2, 0x0F);
    seq(4, memoryMode);
    gc(5, graphicsMode);
    gc(6, memoryMap);
  }
  void seq(uint8_t i, uint8_t v) {
    machine_.outb(0x3C4, i);
    machine_.outb(0x3C5, v);
    vgahw::writeSequencer(ref_, i, v);
  }
  void gc(uint8_t i, uint8_t v) {
    machine_.outb(0x3CE, i);
    machine_.outb(0x3CF, v);
    vgahw::writeGraphics(ref_, i, v);
  }
  void write(uint32_t offset, uint8_t v) {
    machine_.write8(kWindow + offset, v);
    vgahw::writeByte(ref_, offset, v);
  }
  void fill(uint32_t offset, uint8_t v, uint32_t n) {
    machine_.fillBlock(kWindow + offset, v, n);
    for (uint32_t i = 0; i < n; ++i) vgahw::writeByte(ref_, offset + i, v);
  }
  // Both read; the results must agree.
  void read(uint32_t offset) {
    const uint8_t got = machine_.read8(kWindow + offset);
    EXPECT_EQ(got, vgahw::readByte(ref_, offset)) << "read at " << offset;
  }
  void expectSame() {
    EXPECT_EQ(machine_.vga().latches(), ref_.latch);
    for (uint32_t a = 0; a < 0x10000; ++a)
      for (int p = 0; p < 4; ++p)
        ASSERT_EQ(machine_.vga().plane(p, a), uint8_t(ref_.vram[a] >> (p * 8)))
            << "plane " << p << " at " << a;
  }

 private:
  Machine machine_;
  vgahw::VgaState ref_;
};

struct Case {
  const char* name;
  uint8_t mode;
  bool unchain;
  uint8_t writeMode, rotateFunction, enableSetReset, setReset, bitMask;
  uint8_t readMode, readMap;
};

const Case kCases[] = {
    {"mode 0Dh plain", 0x0D, false, 0, 0x00, 0x0, 0x0, 0xFF, 0, 0},
    {"mode 0Dh latch stores", 0x0D, false, 0, 0x00, 0x0, 0x0, 0x00, 0, 2},
    {"mode 0Dh latch stores with set/reset and logic", 0x0D, false, 0, 0x18, 0xF, 0x5, 0x00, 0, 3},
    {"mode 0Dh bit mask 00h, write mode 2", 0x0D, false, 2, 0x00, 0x0, 0x0, 0x00, 0, 1},
    {"mode 0Dh bit mask 00h, write mode 3", 0x0D, false, 3, 0x05, 0x0, 0xA, 0x00, 0, 1},
    {"mode 0Dh partial bit mask", 0x0D, false, 0, 0x00, 0x0, 0x0, 0x3C, 0, 2},
    {"mode 0Dh rotation", 0x0D, false, 0, 0x03, 0x0, 0x0, 0xFF, 0, 1},
    {"mode 0Dh colour compare reads", 0x0D, false, 0, 0x00, 0x0, 0x0, 0xFF, 1, 0},
    {"unchained plain", 0x13, true, 0, 0x00, 0x0, 0x0, 0xFF, 0, 3},
    {"unchained latch stores", 0x13, true, 0, 0x00, 0x0, 0x0, 0x00, 0, 1},
    {"unchained write mode 1", 0x13, true, 1, 0x00, 0x0, 0x0, 0xFF, 0, 0},
    {"chain-4 plain", 0x13, false, 0, 0x00, 0x0, 0x0, 0xFF, 0, 0},
    {"chain-4 latch stores", 0x13, false, 0, 0x00, 0x0, 0x0, 0x00, 0, 0},
    {"text mode odd/even, bit mask 00h", 0x03, false, 0, 0x00, 0x0, 0x0, 0x00, 0, 1},
};

// Every case runs the same script: map masks set between writes, latches
// loaded by reads, stores, reads and short and long fills (with their ends
// at the window's edges and across the 64 KiB wrap for one-plane fills).
TEST(VgaPlainPaths, MatchTheGeneralPathInEveryModeAndMask) {
  const uint8_t masks[] = {0x01, 0x02, 0x04, 0x08, 0x0F, 0x05, 0x00, 0x0E};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Twin t(c.mode, c.unchain);
    const uint8_t modeBits = c.mode == 0x13 ? 0x40 : c.mode == 0x03 ? 0x10 : 0x00;
    t.gc(5, uint8_t(modeBits | c.readMode << 3 | c.writeMode));
    t.gc(3, c.rotateFunction);
    t.gc(1, c.enableSetReset);
    t.gc(0, c.setReset);
    t.gc(8, c.bitMask);
    t.gc(4, c.readMap);
    t.gc(7, 0x0F);
    const uint32_t base = c.mode == 0x03 ? 0x18000 : 0;
    uint32_t at = base + 37;
    for (uint8_t mask : masks) {
      t.seq(2, mask);
      t.read(at + 5000);  // the latches from elsewhere
      for (uint32_t i = 0; i < 9; ++i) t.write(at + i, uint8_t(i * 37 + mask));
      t.read(at + 3);
      t.fill(at + 100, uint8_t(mask * 17), 1 + mask * 2);  // 1 ... 31 bytes
      t.fill(at + 200, uint8_t(mask * 3), 38);
      t.fill(at + 300, uint8_t(mask * 5), 39);
      at += 1000;
    }
    // Ends of the window: a fill reaching its last byte, one beyond it.
    t.seq(2, 0x04);
    const uint32_t end = c.mode == 0x03 ? 0x20000 : 0x10000;
    t.fill(end - 20, 0x66, 20);
    t.fill(end - 20, 0x67, 21);
    if (end < 0x20000) {  // beyond 128 KiB is no longer video memory
      t.write(end, 0x68);
      t.read(end);
    }
    t.read(end - 1);
    // Across the plane's 64 KiB wrap in a 128 KiB window.
    t.gc(6, 0x01);
    t.fill(0xFFF0, 0x69, 32);
    t.read(0x10002);
    t.write(0x10003, 0x6A);
    t.expectSame();
  }
}

// A map mask write sets the planes of later writes and nothing else: the
// other sequencer registers, the write path and the picture's registers
// stay, also when the index register points elsewhere afterwards.
TEST(VgaPlainPaths, MapMaskWriteChangesOnlyTheMapMask) {
  Machine m(MachineConfig{});
  Vga& vga = m.vga();
  vga.setMode(0x0D);
  uint8_t seqBefore[5];
  for (uint8_t i = 0; i < 5; ++i) seqBefore[i] = vga.sequencerRegister(i);
  for (uint8_t mask : {0x03, 0x08, 0x00, 0xF1}) {
    SCOPED_TRACE(int(mask));
    m.outb(0x3C4, 0x02);
    m.outb(0x3C5, mask);
    EXPECT_EQ(vga.sequencerRegister(2), mask);
    for (uint8_t i : {0, 1, 3, 4}) EXPECT_EQ(vga.sequencerRegister(i), seqBefore[i]);
    EXPECT_EQ(vga.plainWrites().mapMask, vgahw::expandPlanes(mask));
    EXPECT_EQ(vga.plainWrites().kind, PlainWrites::Planar);
    m.write8(kWindow + 10, 0xC3);
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(vga.plane(p, 10), (mask >> p & 1) ? 0xC3 : 0x00) << "plane " << p;
    m.outb(0x3C5, 0x0F);
    m.write8(kWindow + 10, 0x00);
  }
  // Index 0Ah selects no register here (index bits 3-7 are ignored: 02h).
  m.outb(0x3C4, 0x0A);
  m.outb(0x3C5, 0x01);
  EXPECT_EQ(vga.sequencerRegister(2), 0x01);
}

}  // namespace
}  // namespace pc
