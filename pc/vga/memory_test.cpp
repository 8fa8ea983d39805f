// CPU access to video memory: latches, write modes, masks, logic functions,
// read modes and the three addressings, against hand-computed plane bytes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_state.h"

namespace pc {
namespace {

using Planes = std::array<uint8_t, 4>;

// Drives the adapter through its ports and memory calls as a program would, and checks the result
// plane by plane. Offsets passed to the memory calls count from A0000h.
class VgaMemory : public ::testing::Test {
 protected:
  VgaMemory() : machine_(MachineConfig{}), vga_(machine_.vga()) {}

  // Each helper selects the register through the index port, then writes the data port next to it;
  // the order matters, since the data goes to whichever index was selected last.
  void seq(uint8_t i, uint8_t v) { vga_.writePort(0x3C4, i), vga_.writePort(0x3C5, v); }
  void gc(uint8_t i, uint8_t v) { vga_.writePort(0x3CE, i), vga_.writePort(0x3CF, v); }
  void crtc(uint8_t i, uint8_t v) { vga_.writePort(0x3D4, i), vga_.writePort(0x3D5, v); }
  // Mode 13h switched to the unchained four-plane layout.
  void unchained() {
    // The mode set comes first because it puts the registers back to their mode 13h values. Tests
    // that loop over cases count on this to undo the write mode, masks and window of the case
    // before.
    vga_.setMode(0x13);
    // 06h leaves the chain-4 bit (08h) clear, so each offset addresses one cell of all four
    // planes; the two CRTC writes make the matching change on the display side.
    seq(4, 0x06);
    crtc(0x14, 0x00);
    crtc(0x17, 0xE3);
  }
  // Gives a cell four different bytes by enabling one plane at a time. It needs unchained
  // addressing and a plain write path (write mode 0, no set/reset, no rotate or logic function,
  // bit mask FFh), and it leaves the map mask at 0Fh, so a test has to set its own mask
  // afterwards.
  void setPlanes(uint32_t offset, Planes p) {
    for (int i = 0; i < 4; ++i) {
      seq(2, uint8_t(1 << i));
      vga_.writeMem(offset, p[i]);
    }
    seq(2, 0x0F);
  }
  // Looks at the planes directly instead of through readMem, so the read map, the window and the
  // read mode play no part and the latches under test are not reloaded.
  Planes planesAt(uint32_t offset) const {
    return {vga_.plane(0, offset), vga_.plane(1, offset), vga_.plane(2, offset),
            vga_.plane(3, offset)};
  }

  // Declared before vga_, which refers into it: members are initialised in this order, so the
  // machine exists when the reference is taken.
  Machine machine_;
  Vga& vga_;
};

// One CPU write into a planar cell whose old bytes are in the latches.
struct WriteCase {
  const char* name;
  // rotateFunction is the whole of graphics register 3: the rotate count in bits 0-2 and the logic
  // function in bits 3-4, so 08h is AND, 10h OR and 18h XOR.
  uint8_t writeMode, rotateFunction, enableSetReset, setReset, bitMask, mapMask;
  Planes before;
  uint8_t cpu;
  Planes after;
};

// The expected bytes follow by hand. Bit mask F8h with CPU byte 33h over 0Fh: 33h & F8h is 30h,
// the kept low bits are 07h, together 37h. In the last case F0h rotated by 1 is 78h, and under bit
// mask 0Fh only 08h is left to take the set/reset value.
const WriteCase kWrites[] = {
    {"plain store to all planes",
     0,
     0x00,
     0,
     0,
     0xFF,
     0x0F,
     {1, 2, 3, 4},
     0x5A,
     {0x5A, 0x5A, 0x5A, 0x5A}},
    {"map mask 05h reaches planes 0 and 2",
     0,
     0x00,
     0,
     0,
     0xFF,
     0x05,
     {1, 2, 3, 4},
     0x5A,
     {0x5A, 2, 0x5A, 4}},
    {"bit mask 00h writes the latches back",
     0,
     0x00,
     0,
     0,
     0x00,
     0x0F,
     {0x11, 0x22, 0x33, 0x44},
     0xFF,
     {0x11, 0x22, 0x33, 0x44}},
    {"bit mask F8h: read-modify-write keeps the low three bits",
     0,
     0x00,
     0,
     0,
     0xF8,
     0x0F,
     {0x0F, 0xF0, 0x55, 0xAA},
     0x33,
     {0x37, 0x30, 0x35, 0x32}},
    {"set/reset on all planes ignores the CPU byte",
     0,
     0x00,
     0x0F,
     0x0A,
     0xFF,
     0x0F,
     {1, 2, 3, 4},
     0x5A,
     {0x00, 0xFF, 0x00, 0xFF}},
    {"set/reset on planes 0 and 1 only",
     0,
     0x00,
     0x03,
     0x01,
     0xFF,
     0x0F,
     {1, 2, 3, 4},
     0x5A,
     {0xFF, 0x00, 0x5A, 0x5A}},
    {"rotate right by 4", 0, 0x04, 0, 0, 0xFF, 0x0F, {0, 0, 0, 0}, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"AND with the latches",
     0,
     0x08,
     0,
     0,
     0xFF,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     0x3C,
     {0x30, 0x0C, 0x3C, 0x00}},
    {"OR with the latches",
     0,
     0x10,
     0,
     0,
     0xFF,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     0x3C,
     {0xFC, 0x3F, 0xFF, 0x3C}},
    {"XOR with the latches",
     0,
     0x18,
     0,
     0,
     0xFF,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     0x3C,
     {0xCC, 0x33, 0xC3, 0x3C}},
    {"write mode 1 copies the latches",
     1,
     0x00,
     0,
     0,
     0x00,
     0x0F,
     {9, 8, 7, 6},
     0x00,
     {9, 8, 7, 6}},
    {"write mode 2: colour 5 under bit mask 0Fh",
     2,
     0x00,
     0,
     0,
     0x0F,
     0x0F,
     {0, 0, 0, 0xF0},
     0x05,
     {0x0F, 0x00, 0x0F, 0xF0}},
    {"write mode 3: set/reset 3 under CPU byte F0h",
     3,
     0x00,
     0,
     0x03,
     0xFF,
     0x0F,
     {0x01, 0x02, 0x04, 0x08},
     0xF0,
     {0xF1, 0xF2, 0x04, 0x08}},
    {"write mode 3 ANDs the bit mask with the rotated byte",
     3,
     0x01,
     0,
     0x0F,
     0x0F,
     0x0F,
     {0, 0, 0, 0},
     0xF0,
     {0x08, 0x08, 0x08, 0x08}},
};

TEST_F(VgaMemory, WriteModesMasksAndLogicAgainstTheLatches) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    unchained();
    setPlanes(100, c.before);
    vga_.readMem(100);  // loads the latches
    // The registers change only after the cell is filled and latched, because setPlanes would
    // itself go through the new write mode and masks and store something else.
    gc(5, uint8_t(0x40 | c.writeMode));
    gc(3, c.rotateFunction);
    gc(1, c.enableSetReset);
    gc(0, c.setReset);
    gc(8, c.bitMask);
    seq(2, c.mapMask);
    vga_.writeMem(100, c.cpu);
    EXPECT_EQ(planesAt(100), c.after);
  }
}

TEST_F(VgaMemory, LatchCopyAndFillThroughTheLatches) {
  unchained();
  setPlanes(10, {0x11, 0x22, 0x33, 0x44});
  gc(8, 0x00);
  vga_.readMem(10);
  // Plane 0 sits in the lowest byte of the latch word, so planes 11, 22, 33, 44 read as 44332211h.
  EXPECT_EQ(vga_.latches(), 0x44332211u);
  // With bit mask 00h no bit of the CPU byte gets through; the FFh only triggers the store, and
  // all four planes take the latches. Writes do not reload them, so one read serves the hundred
  // stores.
  for (uint32_t a = 2000; a < 2100; ++a) vga_.writeMem(a, 0xFF);  // four pixels per byte
  for (uint32_t a = 2000; a < 2100; ++a) ASSERT_EQ(planesAt(a), (Planes{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(planesAt(2100), (Planes{0, 0, 0, 0}));

  // A block latch copy of a page moves all four planes.
  gc(8, 0xFF);
  // Planes 0 and 1 together hold the cell's number, so a cell copied to the wrong place shows up.
  for (uint32_t a = 0; a < 16000; ++a) setPlanes(a, {uint8_t(a), uint8_t(a >> 8), uint8_t(~a), 7});
  gc(8, 0x00);
  vga_.copyMemBlock(16000, 0, 16000);
  for (uint32_t a = 0; a < 16000; a += 997) ASSERT_EQ(planesAt(16000 + a), planesAt(a)) << a;
}

TEST_F(VgaMemory, ReadMapSelectAndColourCompare) {
  unchained();
  setPlanes(50, {0xFF, 0x3C, 0x00, 0xF0});
  for (uint8_t p = 0; p < 4; ++p) {
    gc(4, p);
    EXPECT_EQ(vga_.readMem(50), (Planes{0xFF, 0x3C, 0x00, 0xF0})[p]);
  }
  // Read mode 1: bits where every cared-for plane matches colour 3.
  const struct {
    uint8_t dontCare, expected;
  } compares[] = {{0x0F, 0x0C}, {0x07, 0x3C}, {0x00, 0xFF}, {0x01, 0xFF}};
  gc(5, 0x48);
  gc(2, 0x03);
  for (auto c : compares) {
    gc(7, c.dontCare);
    EXPECT_EQ(vga_.readMem(50), c.expected) << int(c.dontCare);
  }
}

TEST_F(VgaMemory, ChainFourWriteThenUnchainedRead) {
  vga_.setMode(0x13);
  // Chain-4 takes the plane from the low two offset bits and clears them in the address: bytes 1
  // to 4 land in cell 0, planes 0 to 3, and bytes 5 to 8 in cell 4.
  for (uint8_t i = 0; i < 8; ++i) vga_.writeMem(i, uint8_t(i + 1));
  // 16001 is cell 16000, plane 1, which the last check of the test looks up directly.
  vga_.writeMem(16001, 0x77);
  EXPECT_EQ(vga_.readMem(5), 6);  // chained reads see the same bytes
  // Only the addressing changes here, not the memory, so the reads below show where the chained
  // writes really went.
  seq(4, 0x06);
  for (uint8_t p = 0; p < 4; ++p) {
    gc(4, p);
    EXPECT_EQ(vga_.readMem(0), p + 1);
    EXPECT_EQ(vga_.readMem(4), p + 5);
    EXPECT_EQ(vga_.readMem(1), 0);  // chain-4 leaves the other addresses alone
  }
  EXPECT_EQ(vga_.plane(1, 16000), 0x77);
}

TEST_F(VgaMemory, OddEvenTextWrites) {
  vga_.setMode(0x03);
  const uint32_t text = 0x18000;  // B8000h
  vga_.writeMem(text + 0, 'A');
  // Odd offsets go to plane 1 at the even address below, so a character and its attribute share
  // cell 0 and the next pair shares cell 2.
  vga_.writeMem(text + 1, 0x1E);
  vga_.writeMem(text + 2, 'B');
  vga_.writeMem(text + 3, 0x4F);
  EXPECT_EQ(vga_.plane(0, 0), 'A');
  EXPECT_EQ(vga_.plane(1, 0), 0x1E);
  EXPECT_EQ(vga_.plane(0, 2), 'B');
  EXPECT_EQ(vga_.plane(1, 2), 0x4F);
  // Even offsets can reach plane 2 as well as plane 0; it is the map mask of the text mode that
  // keeps the characters out of the font.
  EXPECT_EQ(vga_.plane(2, 0), Vga::defaultFont()[0]);  // the font stays in plane 2
  EXPECT_EQ(vga_.readMem(text + 3), 0x4F);
  EXPECT_EQ(vga_.readMem(text + 2), 'B');
  // The text window is B8000h-BFFFFh only.
  vga_.writeMem(0x100, 0x12);
  EXPECT_EQ(vga_.readMem(0x100), 0xFF);
  // The blank in this cell shows that the write outside the window was dropped and did not land at
  // the same address in the text page.
  EXPECT_EQ(vga_.plane(0, 0x100), 0x20);
}

TEST_F(VgaMemory, BlockFormsMatchTheByteLoops) {
  std::vector<uint8_t> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
  for (bool chained : {true, false}) {
    SCOPED_TRACE(chained ? "chained" : "unchained");
    chained ? vga_.setMode(0x13) : unchained();
    // Plane 2 is left out, so the block form has to honour the map mask as well as place the
    // bytes.
    seq(2, 0x0B);
    vga_.writeMemBlock(500, bytes.data(), uint32_t(bytes.size()));
    std::vector<Planes> viaBlock;
    // The 3000 bytes start at 500; comparing 4000 cells also covers the untouched ones before and
    // after them.
    for (uint32_t a = 0; a < 4000; ++a) viaBlock.push_back(planesAt(a));
    chained ? vga_.setMode(0x13) : unchained();
    seq(2, 0x0B);
    for (size_t i = 0; i < bytes.size(); ++i) vga_.writeMem(uint32_t(500 + i), bytes[i]);
    for (uint32_t a = 0; a < 4000; ++a) ASSERT_EQ(planesAt(a), viaBlock[a]) << a;
    std::vector<uint8_t> back(bytes.size());
    seq(2, 0x0F);
    // Plane 1 is read back in the unchained pass; in chain-4 the low offset bits choose the plane
    // and this register has no effect.
    gc(4, 1);
    vga_.readMemBlock(500, back.data(), uint32_t(back.size()));
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], vga_.readMem(uint32_t(500 + i)));
  }
}

// The byte loop reads and writes one cell at a time in rising order, and the block copy must give
// the same result even on overlap. Copying from 100 to 103 therefore repeats the first three cells
// along the whole destination; a copy that preserved the source, as memmove does, would fail here.
TEST_F(VgaMemory, BlockCopyMatchesTheByteLoopAlsoWhenOverlapping) {
  const struct {
    const char* name;
    uint8_t mode, bitMask, mapMask;
    uint32_t dest, source;
    bool wideWindow = false;  // 128 KiB at A0000h: addresses wrap at 64 KiB
    uint32_t bytes = 400;
  } cases[] = {
      {"latch copy forward overlap", 0x40, 0x00, 0x0F, 103, 100},
      {"latch copy backward overlap", 0x40, 0x00, 0x0F, 100, 103},
      {"write mode 1 into planes 1 and 3", 0x41, 0xFF, 0x0A, 2000, 100},
      {"plain bytes through plane 2's read map", 0x40, 0xFF, 0x0F, 150, 100},
      {"latch copy apart", 0x41, 0xFF, 0x0F, 1000, 100},
      {"latch copy just apart", 0x40, 0x00, 0x0F, 500, 100},
      {"latch copy onto itself", 0x41, 0xFF, 0x0F, 100, 100},
      {"latch copy of one cell", 0x41, 0xFF, 0x0F, 7, 2, false, 1},
      {"latch copy from across the 64K wrap", 0x41, 0xFF, 0x0F, 1000, 0xFF00, true},
      {"latch copy to across the 64K wrap", 0x40, 0x00, 0x0F, 0xFFF0, 200, true},
      {"latch copy into plane 2 apart", 0x41, 0xFF, 0x04, 1000, 100},
  };
  // Two ranges are filled and compared: the low cells and the top 4 KiB. The wrapping copies touch
  // both: 400 cells from FF00h take 256 up to the end and 144 from cell 0.
  auto cells = [](auto visit) {
    for (uint32_t a = 0; a < 3000; ++a) visit(a);
    for (uint32_t a = 0xF000; a < 0x10000; ++a) visit(a);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Planes> results[2];
    for (int viaBlock = 0; viaBlock < 2; ++viaBlock) {
      unchained();
      if (c.wideWindow) gc(6, 0x01);
      cells([&](uint32_t a) {
        setPlanes(a, {uint8_t(a), uint8_t(a * 3), uint8_t(a >> 3), uint8_t(~a)});
      });
      // Set after the fill, which needs the plain write path. Read map 2 matters to the case that
      // stores CPU bytes: each cell then gets plane 2's byte in all planes.
      gc(4, 2);
      gc(5, c.mode);
      gc(8, c.bitMask);
      seq(2, c.mapMask);
      if (viaBlock) {
        vga_.copyMemBlock(c.dest, c.source, c.bytes);
      } else {
        for (uint32_t i = 0; i < c.bytes; ++i)
          vga_.writeMem(c.dest + i, vga_.readMem(c.source + i));
      }
      cells([&](uint32_t a) { results[viaBlock].push_back(planesAt(a)); });
      // The latches go in as one more entry, so the block copy must also leave the last cell it
      // read in them, as the byte loop does.
      results[viaBlock].push_back({uint8_t(vga_.latches()), uint8_t(vga_.latches() >> 8),
                                   uint8_t(vga_.latches() >> 16), uint8_t(vga_.latches() >> 24)});
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// Block reads of one plane (sixteen cells a step, then the rest) against
// the byte reads, with the latches they leave, in every plane, from
// several alignments, across the 64 KiB wrap, and in colour compare.
TEST_F(VgaMemory, BlockReadsMatchByteReads) {
  const struct {
    const char* name;
    uint8_t readMap, mode;
    uint32_t first, bytes;
    bool wideWindow;
  } cases[] = {
      {"plane 0, one byte", 0, 0x40, 5, 1, false},
      {"plane 1, fifteen bytes", 1, 0x40, 3, 15, false},
      {"plane 2, sixteen bytes", 2, 0x40, 16, 16, false},
      {"plane 3, seventeen bytes", 3, 0x40, 1, 17, false},
      {"plane 2, a page", 2, 0x40, 16000, 16000, false},
      {"plane 1 across the 64K wrap", 1, 0x40, 0xFFE5, 60, true},
      {"colour compare", 0, 0x48, 10, 40, false},
      {"outside the window", 0, 0x40, 0xFFF8, 16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unchained();
    if (c.wideWindow) gc(6, 0x01);
    // Every seventh cell gets a pattern of its own; the two forms read the same memory, so the
    // cells between need no known value.
    for (uint32_t a = 0; a < 0x10000; a += 7)
      setPlanes(a, {uint8_t(a), uint8_t(a * 3 + 1), uint8_t(a >> 3), uint8_t(~a)});
    gc(4, c.readMap);
    gc(5, c.mode);
    // The compare colour and cared-for planes count only in the case whose mode has bit 3 set; the
    // other cases read the plane chosen by the read map.
    gc(2, 0x05);
    gc(7, 0x0F);
    std::vector<uint8_t> viaBlock(c.bytes), viaBytes(c.bytes);
    vga_.readMemBlock(c.first, viaBlock.data(), c.bytes);
    const uint32_t blockLatches = vga_.latches();
    // Loads the latches from elsewhere, so that the comparison below cannot pass on what the block
    // read left behind.
    vga_.readMem(0x1234);
    for (uint32_t i = 0; i < c.bytes; ++i) viaBytes[i] = vga_.readMem(c.first + i);
    EXPECT_EQ(viaBlock, viaBytes);
    EXPECT_EQ(blockLatches, vga_.latches());
  }
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// The store paths of blocks (whole words in chain-4, one word a byte
// unchained, the 64 KiB wrap of a 128 KiB window) against the byte path,
// from every alignment, with every plane and with some, in each addressing.
TEST_F(VgaMemory, BlockStoresMatchByteWritesAtEveryAlignmentAndWrap) {
  struct Case {
    const char* name;
    bool chained;
    uint8_t mapMask;
    // 1 gives the 64 KiB window at A0000h, where bytes past the end are dropped; 0 gives the 128
    // KiB window, where they wrap. So 100 bytes from FFC0h store 64 under 1, while 13 bytes from
    // FFFAh under 0 put the last seven at cell 0 onwards.
    uint8_t memoryMap;  // graphics 06h bits 2-3
    uint32_t first, bytes;
  };
  const Case cases[] = {
      {"chain-4 all planes", true, 0x0F, 1, 0, 64000},
      {"chain-4 from offset 1", true, 0x0F, 1, 1, 4097},
      {"chain-4 from offset 2, 3 bytes", true, 0x0F, 1, 2, 3},
      {"chain-4 from offset 3", true, 0x0F, 1, 3, 9},
      {"chain-4 some planes", true, 0x05, 1, 1, 1000},
      {"chain-4 across the 64K wrap", true, 0x0F, 0, 0xFFFA, 13},
      {"unchained all planes", false, 0x0F, 1, 7, 16000},
      {"unchained some planes", false, 0x06, 1, 7, 999},
      {"unchained across the 64K wrap", false, 0x0F, 0, 0xFFFE, 5},
      {"unchained one plane, odd length", false, 0x04, 1, 3, 1001},
      {"unchained one plane, one byte", false, 0x08, 1, 0, 1},
      {"unchained some planes across the 64K wrap", false, 0x0A, 0, 0xFFFD, 6},
      {"unchained one plane, fifteen bytes", false, 0x02, 1, 5, 15},
      {"unchained one plane, sixteen bytes", false, 0x01, 1, 9, 16},
      {"unchained one plane, seventeen bytes", false, 0x04, 1, 0, 17},
      {"unchained all planes, thirty-three bytes", false, 0x0F, 1, 1, 33},
      {"unchained three planes, forty-nine bytes", false, 0x0E, 1, 2, 49},
      {"unchained one plane, long across the 64K wrap", false, 0x08, 0, 0xFFE3, 70},
      {"unchained all planes, long across the 64K wrap", false, 0x0F, 0, 0xFFF1, 50},
      {"chain-4 from offset 1, 64 bytes", true, 0x0F, 1, 1, 64},
      {"chain-4 from offset 4, 127 bytes", true, 0x0F, 1, 4, 127},
      {"chain-4 from offset 2, 131 bytes", true, 0x0F, 1, 2, 131},
      {"chain-4 up to the end of video memory", true, 0x0F, 1, 0xFF38, 200},
      {"chain-4 past the end of the window", true, 0x0F, 1, 0xFFC0, 100},
      {"chain-4 long across the 64K wrap", true, 0x0F, 0, 0xFF81, 300},
      {"unchained one plane up to the end of video memory", false, 0x02, 1, 0xFFC1, 63},
      {"unchained two planes, sixteen bytes at the end", false, 0x09, 1, 0xFFF0, 16},
      {"unchained all planes, thirty-two bytes at the end", false, 0x0F, 1, 0xFFE0, 32},
  };
  for (const Case& c : cases)
    for (bool fill : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(fill ? "fill" : "source bytes");
      std::vector<uint8_t> bytes(c.bytes);
      // A fill is written out as equal source bytes, so one byte loop serves as the reference for
      // both forms.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = fill ? 0x3C : uint8_t(i * 13 + 5);
      std::vector<Planes> viaBlock, viaBytes;
      // Form 0 uses the block call and form 1 the byte loop, each after its own mode set and
      // background fill.
      for (int form = 0; form < 2; ++form) {
        c.chained ? vga_.setMode(0x13) : unchained();
        // Something there already, so that enabled and kept planes differ.
        seq(2, 0x0F);
        // Must run before the case's map mask is set, or the background would reach only the
        // enabled planes. In chain-4 it reaches only the cells whose address is a multiple of
        // four.
        vga_.fillMemBlock(0, 0xA5, 0x10000);
        gc(6, uint8_t(0x01 | c.memoryMap << 2));
        seq(2, c.mapMask);
        if (form == 0 && fill) {
          vga_.fillMemBlock(c.first, 0x3C, c.bytes);
        } else if (form == 0) {
          vga_.writeMemBlock(c.first, bytes.data(), c.bytes);
        } else {
          for (uint32_t i = 0; i < c.bytes; ++i) vga_.writeMem(c.first + i, bytes[i]);
        }
        std::vector<Planes>& out = form == 0 ? viaBlock : viaBytes;
        // All 64 KiB of cells are kept, so a store that runs past its end or wraps wrongly is
        // found wherever it lands.
        for (uint32_t a = 0; a < 0x10000; ++a) out.push_back(planesAt(a));
      }
      for (uint32_t a = 0; a < 0x10000; ++a) ASSERT_EQ(viaBlock[a], viaBytes[a]) << a;
    }
}

// A block store or fill tells whether it changed video memory: a block that
// differs from what is there in one byte only, wherever that byte falls
// (inside a step of many cells or in the rest after them), is a change;
// the same block again is none.
TEST(VgaBlockStores, ChangedWhenOneByteAnywhereDiffers) {
  const struct {
    const char* name;
    uint8_t memoryMode, mapMask;
    // differing is the index within the block, not an offset in video memory; the block itself
    // starts at offset 100.
    uint32_t bytes, differing;
  } cases[] = {
      {"one plane, first byte of a step", 0x06, 0x02, 40, 0},
      {"one plane, last byte of a step", 0x06, 0x02, 40, 15},
      {"one plane, in the second step", 0x06, 0x08, 40, 20},
      {"one plane, in the rest", 0x06, 0x01, 40, 37},
      {"all planes, last byte of a step", 0x06, 0x0F, 33, 31},
      {"all planes, in the rest", 0x06, 0x0F, 33, 32},
      {"two planes, middle", 0x06, 0x05, 64, 47},
      {"chain-4, middle", 0x0E, 0x0F, 64, 29},
      {"chain-4, last byte of a step", 0x0E, 0x0F, 130, 63},
      {"chain-4, first byte of the second step", 0x0E, 0x0F, 130, 64},
      {"chain-4, in the rest", 0x0E, 0x0F, 130, 129},
      {"one plane, last byte of a long step", 0x06, 0x04, 70, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Uses a bare register state without a Machine, since the changed result is taken straight
    // from the vgahw functions.
    vgahw::VgaState s;
    s.seq[4] = c.memoryMode;
    s.seq[2] = c.mapMask;
    s.gc[6] = 0x05;
    s.gc[8] = 0xFF;
    // The accesses go by fields worked out from the registers, such as the window, the addressing
    // and the expanded map mask. Registers stored directly, as here, take effect only after this
    // call.
    vgahw::updateAccess(s);
    std::vector<uint8_t> bytes(c.bytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 29 + 1);
    EXPECT_TRUE(vgahw::writeBlock(s, 100, bytes.data(), c.bytes));
    EXPECT_FALSE(vgahw::writeBlock(s, 100, bytes.data(), c.bytes));
    // Flips one bit of one byte, so a step that tests only part of its cells for change would
    // report none.
    bytes[c.differing] ^= 0x40;
    EXPECT_TRUE(vgahw::writeBlock(s, 100, bytes.data(), c.bytes));
    EXPECT_FALSE(vgahw::writeBlock(s, 100, bytes.data(), c.bytes));
    // The same for fills: one byte set apart makes the fill a change.
    EXPECT_TRUE(vgahw::fillBlock(s, 100, 0x11, c.bytes));
    EXPECT_FALSE(vgahw::fillBlock(s, 100, 0x11, c.bytes));
    // The one-byte fill plants the difference; filling the whole block with 11h again must then
    // report a change, and once more must report none.
    EXPECT_TRUE(vgahw::fillBlock(s, 100 + c.differing, 0x12, 1));
    EXPECT_TRUE(vgahw::fillBlock(s, 100, 0x11, c.bytes));
    EXPECT_FALSE(vgahw::fillBlock(s, 100, 0x11, c.bytes));
  }
}

// A byte that goes in through Machine::writeBytes lands as through write8,
// and the program's activity grows as much (the keyboard's wait detection
// counts machine calls).
TEST(MachineWriteBytes, SameResultAndActivityAsTheByteLoop) {
  std::vector<uint8_t> bytes(700);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 3 + 1);
  // The four starts cover video memory, plain memory, a block that enters video memory at A0000h
  // after 256 bytes, and one that crosses C0000h after 256.
  for (uint32_t at : {0xA0000u + 1000, 0x20000u, 0x9FF00u, 0xBFF00u}) {
    SCOPED_TRACE(at);
    Machine a(MachineConfig{}), b(MachineConfig{});
    for (Machine* m : {&a, &b}) m->vga().setMode(0x13);
    // Taken after the mode set, so only the activity of the writes themselves is compared.
    const uint64_t activityA = a.activity(), activityB = b.activity();
    a.writeBytes(at, bytes.data(), uint32_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) b.write8(at + uint32_t(i), bytes[i]);
    EXPECT_EQ(a.activity() - activityA, b.activity() - activityB);
    EXPECT_EQ(a.now(), b.now());  // not a poll point
    // Reads 100 bytes beyond the 700 written, so a block write that runs too far is noticed too.
    for (uint32_t i = 0; i < 800; ++i) ASSERT_EQ(a.read8(at + i), b.read8(at + i)) << i;
  }
}

}  // namespace
}  // namespace pc
