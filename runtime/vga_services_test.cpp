/*
 * Runs the VGA services on a machine made by the fixture and checks what they leave behind: bytes
 * in the planes, register values and the frames passed to a sink. gtest builds a new fixture for
 * each test, so each one sets its own mode before touching video memory. Expected positions follow
 * the unchained layout, in which pixel (x, y) is in plane x mod 4 at byte y * 80 + x / 4 of its
 * page.
 */
#include "runtime/vga_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/vga/vga.h"
#include "runtime/machine_fixture_testing.h"

namespace runtime {
namespace {

using testing::MachineFixture;

// The last frame the machine shows.
class LastFrame : public pc::FrameSink {
 public:
  // Each call replaces the picture before it, so after the retrace waits the sink holds the newest
  // frame, one byte a pixel.
  void frame(const pc::FrameInfo& info) override {
    width = info.width;
    pixels.assign(info.pixels, info.pixels + info.width * info.height);
  }
  int width = 0;
  std::vector<uint8_t> pixels;
};

class VgaServicesTest : public ::testing::Test {
 protected:
  VgaServicesTest() : m(*f.machine) {}
  // The address is the same on each call, so a second buffer in one test would wipe the first.
  uint32_t lowBuffer(uint32_t n) {
    uint32_t at = 0x20000;
    std::memset(m.ram(at, n), 0, n);
    return at;
  }
  // Must stay declared before `m`: members are initialised in declaration order, and `m` is bound
  // through `f`.
  MachineFixture f;
  pc::Machine& m;
};

TEST_F(VgaServicesTest, UnchainedLayoutOfThePages) {
  setUnchained(m);
  EXPECT_EQ(getVideoMode(m), 0x13);
  std::vector<uint8_t> picture(64000);
  // With i * 13 alone each row would start 64 above the last (4160 mod 256) and rows four apart
  // would be equal; i / 320 makes the step 65, so a wrong row shows.
  for (int i = 0; i < 64000; ++i) picture[i] = uint8_t(i * 13 + i / 320);
  putChunky(m, 16000, picture.data(), 16000);
  // Pixel (5, 0) of the page at 16000 is byte 16001 of plane 1.
  EXPECT_EQ(m.vga().plane(1, 16001), picture[5]);
  // Pixel (x, y) in plane x mod 4 at y * 80 + x / 4.
  for (int y : {0, 1, 199})
    for (int x : {0, 3, 4, 318, 319})
      ASSERT_EQ(m.vga().plane(x % 4, 16000 + y * 80 + x / 4), picture[y * 320 + x])
          << x << "," << y;
  // getPlanes gives the plane-separated picture; putPlanes puts it back elsewhere.
  uint32_t planes = lowBuffer(64000);
  getPlanes(m, planes, 16000, 16000);
  // Block 1 of the buffer is plane 1; its byte 4000 is pixel 4000 * 4 + 1 = 16001, column 1 of row
  // 50.
  EXPECT_EQ(m.ram(planes + 16000, 1)[4000], picture[5 * 0 + 4000 * 4 + 1]);
  putPlanes(m, 32000, planes, 16000);
  for (int k : {0, 1, 7999, 15999})
    for (int p = 0; p < 4; ++p) ASSERT_EQ(m.vga().plane(p, 32000 + k), m.vga().plane(p, 16000 + k));
}

// The way an effect plots after unchain: the map mask picks the plane,
// the address is the byte of the page. Pixel (5, 0) of the page at 16000
// lands in plane 1 at 16001 and nowhere else.
TEST_F(VgaServicesTest, AfterUnchainTheMapMaskAndOffsetPickThePixel) {
  setVideoMode(m, 0x13);
  m.write8(0xA0000 + 16001, 0x11);  // chained: lands in plane 16001 % 4 = 1
  unchain(m);
  // 06h has the chain-4 bit (bit 3) off. The two CRTC values turn doubleword addressing off and
  // byte addressing on, so that display follows the same layout as the writes.
  EXPECT_EQ(m.vga().sequencerRegister(0x04), 0x06);
  EXPECT_EQ(m.vga().crtcRegister(0x14), 0x00);
  EXPECT_EQ(m.vga().crtcRegister(0x17), 0xE3);
  EXPECT_EQ(m.vga().plane(1, 16001), 0) << "unchain clears video memory";
  const int x = 5, y = 0;
  m.outb(0x3C4, 0x02);
  // 1 << (5 % 4) is 02h, plane 1 alone; the address below comes to 16000 + 0 + 1.
  m.outb(0x3C5, uint8_t(1 << (x % 4)));
  m.write8(0xA0000 + 16000 + y * 80 + x / 4, 0x5C);
  EXPECT_EQ(m.vga().plane(1, 16001), 0x5C);
  for (int p : {0, 2, 3}) EXPECT_EQ(m.vga().plane(p, 16001), 0) << p;
  EXPECT_EQ(m.vga().plane(1, 16001 + 4), 0) << "no chain-4 spreading";
}

TEST_F(VgaServicesTest, FourthPageShowsAfterSetStartAddress) {
  LastFrame sink;
  m.setFrameSink(&sink);
  setUnchained(m);
  std::vector<uint8_t> picture(64000), pal(768);
  for (int i = 0; i < 64000; ++i) picture[i] = uint8_t((i % 320) ^ (i / 320));
  // The remainder keeps each component within the DAC's 6 bits, so the palette can be read back
  // unchanged.
  for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i % 64);
  putChunky(m, 48000, picture.data(), 16000);
  setPalette(m, 0, 256, pal.data());
  setStartAddress(m, 48000);
  // The display wait in the middle keeps one and the same retrace from ending both retrace waits.
  waitRetrace(m);
  waitDisplay(m);
  waitRetrace(m);  // a whole frame with the new start address
  ASSERT_EQ(sink.width, 320);
  for (int y : {0, 100, 199})
    for (int x : {0, 1, 2, 3, 160, 319})
      ASSERT_EQ(sink.pixels[(2 * y) * 320 + x], picture[y * 320 + x]) << x << "," << y;
  std::vector<uint8_t> back(768);
  getPalette(m, 0, 256, back.data());
  EXPECT_EQ(back, pal);
}

TEST_F(VgaServicesTest, FillsAndLatchCopiesMoveFourPixelsPerByte) {
  setUnchained(m);
  // Eight bytes from 100 end at 107 and cover 32 pixels; byte 108 shows that the fill stops there.
  fillVideo(m, 100, 8, 0x5A);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(m.vga().plane(p, 100), 0x5A);
    EXPECT_EQ(m.vga().plane(p, 107), 0x5A);
    EXPECT_EQ(m.vga().plane(p, 108), 0);
  }
  std::vector<uint8_t> picture(64000);
  for (int i = 0; i < 64000; ++i) picture[i] = uint8_t(i);
  putChunky(m, 0, picture.data(), 16000);
  copyVideo(m, 32000, 0, 16000);
  for (int k : {0, 1, 5000, 15999})
    for (int p = 0; p < 4; ++p) ASSERT_EQ(m.vga().plane(p, 32000 + k), picture[4 * k + p]);
  // The copy left 0, 1, 2 and 3 in the four planes at 32000, so planes 1 to 3 prove the clear.
  clearVideo(m, 0, 65536);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(m.vga().plane(p, 32000), 0);
}

TEST_F(VgaServicesTest, CrtcSettingsKeepTheOtherBits) {
  setUnchained(m);
  uint8_t before09 = readCrtc(m, 0x09);
  setCellHeight(m, 3);
  EXPECT_EQ(readCrtc(m, 0x09), uint8_t((before09 & 0xE0) | 3));
  struct Case {
    uint16_t line;
    uint8_t r18;
    bool bit8, bit9;
  };
  // The line has ten bits: the low eight go to 18h, bit 8 to bit 4 of 07h, bit 9 to bit 6 of 09h.
  // 150h therefore gives 50h with bit 8 set and bit 9 clear.
  for (Case c : {Case{0x3FF, 0xFF, true, true}, Case{0x150, 0x50, true, false},
                 Case{0x080, 0x80, false, false}, Case{0x200, 0x00, false, true}}) {
    setSplitLine(m, c.line);
    EXPECT_EQ(readCrtc(m, 0x18), c.r18) << c.line;
    EXPECT_EQ((readCrtc(m, 0x07) & 0x10) != 0, c.bit8) << c.line;
    EXPECT_EQ((readCrtc(m, 0x09) & 0x40) != 0, c.bit9) << c.line;
    // Register 09h also holds the cell height, so the 3 set earlier must survive each split line.
    EXPECT_EQ(readCrtc(m, 0x09) & 0x1F, 3) << c.line;
  }
}

TEST_F(VgaServicesTest, Planar16MapsColourIToDacEntryI) {
  setPlanar16(m);
  EXPECT_EQ(getVideoMode(m), 0x0D);
  // Reading 3DAh makes the next write to 3C0h an index; without it the port could take the index
  // as data.
  m.inb(0x3DA);
  for (uint8_t i : {0, 5, 15}) {
    // Bit 5 keeps the display on while a palette register is selected.
    m.outb(0x3C0, uint8_t(0x20 | i));
    EXPECT_EQ(m.inb(0x3C1), i);
    m.inb(0x3DA);
  }
  m.outb(0x3C0, 0x20 | 0x14);
  EXPECT_EQ(m.inb(0x3C1), 0);
  m.inb(0x3DA);
  // Bit 7 of the mode register takes DAC bits 4 and 5 from register 14h, which is 0, so colour i
  // ends at entry i.
  m.outb(0x3C0, 0x20 | 0x10);
  EXPECT_EQ(m.inb(0x3C1) & 0x80, 0x80);
  m.inb(0x3DA);
}

TEST_F(VgaServicesTest, TextModeAgainAfterGraphics) {
  setUnchained(m);
  setVideoMode(m, 3);
  EXPECT_EQ(getVideoMode(m), 3);
  rechain(m);  // harmless in any mode: only registers and a clear
}

}  // namespace
}  // namespace runtime
