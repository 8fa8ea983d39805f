// Scan-out: what the beam draws from video memory through the CRTC's
// addressing and the colour path, frame timing, input status and frames
// split by mid-frame changes. Time is driven through a deterministic machine.
#include "pc/vga/scanout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

struct Frame {
  uint64_t number = 0;
  Time time = 0;
  std::string program;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
  std::vector<std::array<uint8_t, 768>> lineDac;  // empty: one DAC for the frame
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class CaptureSink : public FrameSink {
 public:
  void frame(const FrameInfo& info) override {
    Frame f;
    f.number = info.number;
    f.time = info.time;
    f.program = std::string(info.program);
    f.width = info.width;
    f.height = info.height;
    f.pixels.assign(info.pixels, info.pixels + size_t(info.width) * info.height);
    std::memcpy(f.dac.data(), info.dac, 768);
    if (info.lineDac)
      for (int l = 0; l < info.height; ++l) {
        f.lineDac.emplace_back();
        std::memcpy(f.lineDac.back().data(), info.lineDac[l], 768);
      }
    frames.push_back(std::move(f));
  }
  std::vector<Frame> frames;
};

class VgaScanout : public ::testing::Test {
 protected:
  VgaScanout() : machine_(MachineConfig{}), vga_(machine_.vga()) { machine_.setFrameSink(&sink_); }
  ~VgaScanout() override { machine_.setFrameSink(nullptr); }

  void seq(uint8_t i, uint8_t v) { vga_.writePort(0x3C4, i), vga_.writePort(0x3C5, v); }
  void crtc(uint8_t i, uint8_t v) { vga_.writePort(0x3D4, i), vga_.writePort(0x3D5, v); }
  void attr(uint8_t i, uint8_t v) {
    vga_.readPort(0x3DA);
    vga_.writePort(0x3C0, i);
    vga_.writePort(0x3C0, v);
    vga_.writePort(0x3C0, 0x20);
  }
  void unchained() {
    vga_.setMode(0x13);
    seq(4, 0x06);
    crtc(0x14, 0x00);
    crtc(0x17, 0xE3);
  }
  // Unchained picture: pixel (x, y) of page `page` (16000 bytes each).
  void putPixel(int page, int x, int y, uint8_t colour) {
    seq(2, uint8_t(1 << (x & 3)));
    vga_.writeMem(uint32_t(page * 16000 + y * 80 + x / 4), colour);
  }
  static uint8_t pattern(int page, int x, int y) { return uint8_t(page * 64 + (x + 3 * y) % 61); }
  void fillPages() {
    for (int page = 0; page < 4; ++page)
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) putPixel(page, x, y, pattern(page, x, y));
    seq(2, 0x0F);
  }
  // Lets the beam finish the current frame and draw the next one whole.
  const Frame& wholeFrame() {
    size_t wanted = sink_.frames.size() + 2;
    while (sink_.frames.size() < wanted) machine_.idle();
    return sink_.frames.back();
  }

  Machine machine_;
  Vga& vga_;
  CaptureSink sink_;
};

TEST_F(VgaScanout, StartAddressChoosesTheUnchainedPage) {
  unchained();
  fillPages();
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    const uint16_t start = uint16_t(page * 16000);
    crtc(0x0C, uint8_t(start >> 8));
    crtc(0x0D, uint8_t(start));
    const Frame& f = wholeFrame();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 400);
    for (int line = 0; line < 400; ++line)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(f.at(x, line), pattern(page, x, line / 2)) << x << "," << line;
  }
}

TEST_F(VgaScanout, LineCompareShowsOffsetZeroBelowTheSplit) {
  unchained();
  fillPages();
  crtc(0x0C, 16000 >> 8);
  crtc(0x0D, 16000 & 0xFF);
  crtc(0x11, vga_.crtcRegister(0x11) & 0x7F);
  // 10-bit line compare: bits 0-7 in 18h, bit 8 in 07h bit 4, bit 9 in 09h bit 6.
  for (int split : {199, 300, 0x3FF}) {
    SCOPED_TRACE(split);
    crtc(0x18, uint8_t(split));
    crtc(0x07, uint8_t((vga_.crtcRegister(0x07) & ~0x10) | ((split >> 4) & 0x10)));
    crtc(0x09, uint8_t((vga_.crtcRegister(0x09) & ~0x40) | ((split >> 3) & 0x40)));
    const Frame& f = wholeFrame();
    for (int line = 0; line < 400; ++line) {
      const bool below = line > split;
      const int page = below ? 0 : 1;
      const int row = below ? (line - split - 1) / 2 : line / 2;
      for (int x = 0; x < 320; x += 7) ASSERT_EQ(f.at(x, line), pattern(page, x, row)) << line;
    }
  }
}

TEST_F(VgaScanout, MaximumScanLineThreeGivesHundredRowsOfFour) {
  unchained();
  fillPages();
  crtc(0x09, uint8_t((vga_.crtcRegister(0x09) & 0x60) | 3));
  const Frame& f = wholeFrame();
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < 320; x += 3) ASSERT_EQ(f.at(x, line), pattern(0, x, line / 4)) << line;
}

TEST_F(VgaScanout, ChainedModeThirteenShowsBytesInOrder) {
  vga_.setMode(0x13);
  for (uint32_t a = 0; a < 64000; ++a) vga_.writeMem(a, uint8_t(a % 251));
  const Frame& f = wholeFrame();
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(f.at(x, line), (line / 2 * 320 + x) % 251);
  uint8_t dac[768];
  vga_.dac(dac);
  EXPECT_EQ(0, std::memcmp(dac, f.dac.data(), 768));
}

// Chained lines of every length read every fourth cell (doubleword
// addressing), four pixels a cell, then the overscan colour: lines that end
// inside and at the end of a step of four cells, through the plain and the
// translated colour path, from start addresses that end the line at the top
// of the 64 Ki cells.
TEST_F(VgaScanout, ChainedLinesOfEveryLengthShowTheirBytesThenTheBorder) {
  vga_.setMode(0x13);
  auto byteAt = [](uint32_t a) { return uint8_t(a * 13 + a / 509); };
  for (uint32_t a = 0; a < 0x10000; ++a) vga_.writeMem(a, byteAt(a));
  attr(0x11, 0x2A);                      // the overscan colour
  crtc(0x11, 0x0E);                      // registers 00h-07h writable
  const uint16_t fromEnd = 0x4000 - 80;  // the last of 80 cells is FFFCh
  for (const uint8_t pixelMask : {uint8_t(0xFF), uint8_t(0x3F)}) {
    vga_.writePort(0x3C6, pixelMask);
    for (const unsigned chars : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 77u, 80u}) {
      for (const uint16_t start : {uint16_t(0), uint16_t(0x123), fromEnd}) {
        SCOPED_TRACE(std::to_string(chars) + " characters from " + std::to_string(start) +
                     " mask " + std::to_string(pixelMask));
        crtc(0x01, uint8_t(chars - 1));
        crtc(0x0C, uint8_t(start >> 8));
        crtc(0x0D, uint8_t(start));
        const Frame& f = wholeFrame();
        for (int x = 0; x < 320; ++x) {
          const uint8_t want = unsigned(x) < chars * 4
                                   ? uint8_t(byteAt((start + x / 4u) * 4u + (x & 3)) & pixelMask)
                                   : uint8_t(0x2A);
          ASSERT_EQ(f.at(x, 0), want) << x;
        }
      }
    }
  }
}

// Line 0 read straight from its start address, against the addressing rule
// cell by cell, where a line can wrap at 64 Ki cells or have a high counter
// bit rotated in: the modes' addressing times start addresses at and just
// before those places, through the plain and the translated colour path.
TEST_F(VgaScanout, LinesNearAddressWrapsShowTheCellsOfTheAddressingRule) {
  unchained();
  auto cellByte = [](uint32_t cell, int plane) {
    return uint8_t(cell * 7 + cell / 251 + plane * 64);
  };
  for (int plane = 0; plane < 4; ++plane) {
    seq(2, uint8_t(1 << plane));
    for (uint32_t a = 0; a < 0x10000; ++a) vga_.writeMem(a, cellByte(a, plane));
  }
  seq(2, 0x0F);
  const struct {
    const char* name;
    uint8_t crtc14, crtc17;
    std::function<uint32_t(uint32_t)> address;
  } modes[] = {
      {"byte", 0x00, 0xE3, [](uint32_t c) { return c; }},
      {"word, bit 13 in", 0x00, 0x83,
       [](uint32_t c) { return ((c << 1) | ((c >> 13) & 1)) & 0xFFFF; }},
      {"word, bit 15 in", 0x00, 0xA3,
       [](uint32_t c) { return ((c << 1) | ((c >> 15) & 1)) & 0xFFFF; }},
      {"doubleword", 0x40, 0xA3, [](uint32_t c) { return ((c << 2) | ((c >> 14) & 3)) & 0xFFFF; }},
  };
  const uint16_t starts[] = {0x0000, 0x1FD8, 0x1FFF, 0x3FD8, 0x3FFF, 0x7FD8,
                             0x7FFF, 0xBFE0, 0xFFB0, 0xFFD8, 0xFFFF, 0x1234};
  for (const uint8_t pixelMask : {uint8_t(0xFF), uint8_t(0x7F)}) {
    vga_.writePort(0x3C6, pixelMask);
    for (const auto& mode : modes) {
      crtc(0x14, mode.crtc14);
      crtc(0x17, mode.crtc17);
      for (const uint16_t start : starts) {
        SCOPED_TRACE(std::string(mode.name) + " from " + std::to_string(start) + " mask " +
                     std::to_string(pixelMask));
        crtc(0x0C, uint8_t(start >> 8));
        crtc(0x0D, uint8_t(start));
        const Frame& f = wholeFrame();
        for (int x = 0; x < 320; ++x) {
          const uint32_t cell = mode.address((start + x / 4u) & 0xFFFF);
          ASSERT_EQ(f.at(x, 0), cellByte(cell, x & 3) & pixelMask) << x;
        }
      }
    }
  }
}

TEST_F(VgaScanout, PlanarSixteenColoursThroughTheAttributePalette) {
  // Row 0 bytes 0 of the four planes; dot k takes bit 7-k of each plane.
  const uint8_t planeBytes[4] = {0xF0, 0xCC, 0xAA, 0x01};
  const int colours[8] = {7, 3, 5, 1, 6, 2, 4, 8};
  const struct {
    const char* name;
    std::function<void()> setup;
    std::function<int(int)> dacIndex;
  } cases[] = {
      {"BIOS palette", [] {},
       [](int c) {
         return int((const uint8_t[]){0, 1, 2, 3, 4, 5, 0x14, 7, 0x38}[c]);
       }},
      {"identity palette with P54S",
       [&] {
         for (uint8_t i = 0; i < 16; ++i) attr(i, i);
         attr(0x10, vga_.attributeRegister(0x10) | 0x80);
         attr(0x14, 0x00);
       },
       [](int c) { return c; }},
      {"colour select 0Fh under P54S",
       [&] {
         for (uint8_t i = 0; i < 16; ++i) attr(i, i);
         attr(0x10, vga_.attributeRegister(0x10) | 0x80);
         attr(0x14, 0x0F);
       },
       [](int c) { return 0xF0 | c; }},
      {"colour plane enable 03h",
       [&] {
         for (uint8_t i = 0; i < 16; ++i) attr(i, i);
         attr(0x12, 0x03);
       },
       [](int c) { return c & 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vga_.setMode(0x0D);
    for (int p = 0; p < 4; ++p) {
      seq(2, uint8_t(1 << p));
      vga_.writeMem(0, planeBytes[p]);
      vga_.writeMem(40, uint8_t(p == 0 ? 0xFF : 0));  // row 1: colour 1
    }
    seq(2, 0x0F);
    c.setup();
    const Frame& f = wholeFrame();
    for (int line : {0, 1})  // each row on two scan lines
      for (int k = 0; k < 8; ++k) EXPECT_EQ(f.at(k, line), c.dacIndex(colours[k])) << k;
    EXPECT_EQ(f.at(0, 2), c.dacIndex(1));
    EXPECT_EQ(f.at(8, 0), c.dacIndex(0));
  }
}

// A row of 16-colour cells with runs of equal cells and empty cells among
// them (the first one too), under a palette that maps colour 0 elsewhere:
// every dot is the palette entry of its four plane bits.
TEST_F(VgaScanout, PlanarSixteenColourRowsOfRepeatedAndVaryingCells) {
  const uint8_t palette[16] = {0x2A, 0x01, 0x12, 0x23, 0x34, 0x05, 0x16, 0x27,
                               0x38, 0x09, 0x1A, 0x2B, 0x3C, 0x0D, 0x1E, 0x3F};
  auto cell = [](int i, int p) -> uint8_t {
    if (i < 3 || i == 9 || i >= 38) return 0;                   // empty cells
    if (i >= 4 && i <= 8) return uint8_t(0x5A + p * 0x11);      // a run of one cell
    if (i >= 20 && i <= 23) return uint8_t(p == 2 ? 0xFF : 0);  // a flat colour 4
    return uint8_t(i * 37 + p * 91 + (i * p) % 7);
  };
  vga_.setMode(0x0D);
  for (uint8_t i = 0; i < 16; ++i) attr(i, palette[i]);
  for (int p = 0; p < 4; ++p) {
    seq(2, uint8_t(1 << p));
    for (int i = 0; i < 40; ++i) vga_.writeMem(uint32_t(i), cell(i, p));
  }
  seq(2, 0x0F);
  const Frame& f = wholeFrame();
  for (int x = 0; x < 320; ++x) {
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= ((cell(x / 8, p) >> (7 - x % 8)) & 1) << p;
    EXPECT_EQ(f.at(x, 0), palette[colour]) << "dot " << x;
  }
}

// Text mode: cell (row, col) holds 'A' + row % 26 in yellow on blue.
class VgaTextScanout : public VgaScanout {
 protected:
  void fillText() {
    vga_.setMode(0x03);
    crtc(0x0A, 0x20);  // no cursor
    for (int row = 0; row < 50; ++row)
      for (int col = 0; col < 80; ++col) {
        vga_.writeMem(uint32_t(0x18000 + (row * 80 + col) * 2), uint8_t('A' + row % 26));
        vga_.writeMem(uint32_t(0x18000 + (row * 80 + col) * 2 + 1), 0x1E);
      }
  }
  static uint8_t expected(int textRow, int glyphRow, int x) {
    const uint8_t bits = Vga::defaultFont()[('A' + textRow % 26) * 16 + glyphRow];
    const int dot = x % 9;
    return dot < 8 && (bits & (0x80 >> dot)) ? 0x3E : 0x01;
  }
};

TEST_F(VgaTextScanout, PresetRowScanAndStartAddressScrollSmoothly) {
  fillText();
  const struct {
    uint16_t start;
    uint8_t preset;
  } cases[] = {{0, 0}, {0, 5}, {80, 0}, {160, 15}, {80 * 7, 9}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "/" + std::to_string(c.preset));
    crtc(0x0C, uint8_t(c.start >> 8));
    crtc(0x0D, uint8_t(c.start));
    crtc(0x08, c.preset);
    const Frame& f = wholeFrame();
    ASSERT_EQ(f.width, 720);
    for (int line = 0; line < 400; ++line) {
      const int textRow = c.start / 80 + (line + c.preset) / 16;
      for (int x = 0; x < 720; x += 5)
        ASSERT_EQ(f.at(x, line), expected(textRow, (line + c.preset) % 16, x)) << x << "," << line;
    }
  }
}

TEST_F(VgaTextScanout, LineCompareSplitsTheTextScreen) {
  fillText();
  crtc(0x0C, 0);
  crtc(0x0D, 80 * 3);
  crtc(0x18, 99);  // lines 100 and below from offset 0
  crtc(0x07, vga_.crtcRegister(0x07) & ~0x10);
  crtc(0x09, vga_.crtcRegister(0x09) & ~0x40);
  const Frame& f = wholeFrame();
  for (int line = 0; line < 400; ++line) {
    const int textRow = line <= 99 ? 3 + line / 16 : (line - 100) / 16;
    const int glyphRow = line <= 99 ? line % 16 : (line - 100) % 16;
    for (int x = 0; x < 720; x += 7)
      ASSERT_EQ(f.at(x, line), expected(textRow, glyphRow, x)) << line;
  }
}

TEST_F(VgaTextScanout, NinthColumnCursorAndBlink) {
  vga_.setMode(0x03);
  const uint32_t text = 0x18000;
  vga_.writeMem(text + 0, 0xC4);  // box drawing: the ninth dot continues the line
  vga_.writeMem(text + 1, 0x07);
  vga_.writeMem(text + 2, 0xCD);
  vga_.writeMem(text + 3, 0x07);
  vga_.writeMem(text + 4, 0x2D);  // '-' outside C0h-DFh: ninth dot is background
  vga_.writeMem(text + 5, 0x07);
  vga_.writeMem(text + 6, 0xDB);  // full block, blinking
  vga_.writeMem(text + 7, 0x87);
  int barRow = -1;
  for (int r = 0; r < 16; ++r)
    if (Vga::defaultFont()[0xC4 * 16 + r] == 0xFF) barRow = r;
  ASSERT_GE(barRow, 0);
  int dashRow = -1;
  for (int r = 0; r < 16; ++r)
    if (Vga::defaultFont()['-' * 16 + r] & 1) dashRow = r;
  crtc(0x0E, 0);
  crtc(0x0F, 79);  // cursor at the end of the first row
  const Frame& f = wholeFrame();
  EXPECT_EQ(f.at(8, barRow), 0x07);
  EXPECT_EQ(f.at(7, barRow), 0x07);
  if (dashRow >= 0) {
    EXPECT_EQ(f.at(18 + 8, dashRow), 0x00);
  }
  // Line graphics off: the ninth dot of C4h is background too.
  attr(0x10, vga_.attributeRegister(0x10) & ~0x04);
  const Frame& g = wholeFrame();
  EXPECT_EQ(g.at(8, barRow), 0x00);
  EXPECT_EQ(g.at(7, barRow), 0x07);

  // Blinking block and cursor (rows 0Dh-0Eh) follow the frame count.
  bool blockSeen[2] = {}, cursorSeen[2] = {};
  for (int i = 0; i < 40; ++i) {
    const Frame& h = wholeFrame();
    blockSeen[h.at(27 + 4, 4) == 0x07] = true;
    cursorSeen[h.at(79 * 9 + 4, 13) == 0x07] = true;
    EXPECT_EQ(h.at(79 * 9 + 4, 12), 0x00);
  }
  EXPECT_TRUE(blockSeen[0] && blockSeen[1]);
  EXPECT_TRUE(cursorSeen[0] && cursorSeen[1]);
}

TEST_F(VgaScanout, DacChangeInMidFrameSplitsAtTheBeamsLine) {
  vga_.setMode(0x13);
  vga_.fillMemBlock(0, 5, 64000);
  wholeFrame();
  // Into the next frame, about line 200, then entry 5 turns red.
  const int64_t frameStart = (dotsAt(machine_.now()) / kDotsPerFrame + 1) * kDotsPerFrame;
  machine_.spend(timeOfDots(frameStart + 200 * 800 + 100) - machine_.now());
  machine_.outb(0x3C8, 5);
  machine_.outb(0x3C9, 63);
  machine_.outb(0x3C9, 0);
  machine_.outb(0x3C9, 0);
  const int line = int((dotsAt(machine_.now()) - frameStart) / 800);
  ASSERT_GE(line, 200);
  ASSERT_LT(line, 210);
  size_t before = sink_.frames.size();
  while (sink_.frames.size() == before) machine_.idle();
  const Frame& f = sink_.frames.back();
  ASSERT_EQ(f.lineDac.size(), 400u);
  EXPECT_NE(f.dac[15], 63);  // the frame's own DAC is the one line 0 had
  for (int l = 0; l < 400; ++l) ASSERT_EQ(f.lineDac[l][15], l <= line ? f.dac[15] : 63) << l;
  for (int l : {0, line, line + 1, 399}) EXPECT_EQ(f.at(100, l), 5);
  // The next frame has one DAC again, the new one.
  before = sink_.frames.size();
  while (sink_.frames.size() == before) machine_.idle();
  EXPECT_TRUE(sink_.frames.back().lineDac.empty());
  EXPECT_EQ(sink_.frames.back().dac[15], 63);
}

TEST_F(VgaScanout, DrawingIntoTheVisiblePageTearsAtTheBeam) {
  vga_.setMode(0x13);
  wholeFrame();
  const int64_t frameStart = (dotsAt(machine_.now()) / kDotsPerFrame + 1) * kDotsPerFrame;
  machine_.spend(timeOfDots(frameStart + 100 * 800 + 700) - machine_.now());
  machine_.fillBlock(0xA0000, 9, 64000);
  const int line = int((dotsAt(machine_.now()) - frameStart) / 800);
  size_t before = sink_.frames.size();
  while (sink_.frames.size() == before) machine_.idle();
  const Frame& f = sink_.frames.back();
  for (int l = 0; l < 400; ++l) ASSERT_EQ(f.at(0, l), l <= line ? 0 : 9) << l;
}

TEST_F(VgaScanout, FramesCarryNumberTimeProgramAndComeAtLineFourHundred) {
  machine_.pushProgram("lumenf.004");
  wholeFrame();
  machine_.popProgram();
  ASSERT_GE(sink_.frames.size(), 2u);
  for (size_t i = 1; i < sink_.frames.size(); ++i) {
    const Frame& f = sink_.frames[i];
    EXPECT_EQ(f.number, sink_.frames[i - 1].number + 1);
    EXPECT_EQ(f.time, timeOfDots(int64_t(f.number) * kDotsPerFrame + 400 * 800));
    EXPECT_EQ(f.program, "lumenf.004");
  }
  EXPECT_EQ(sink_.frames.back().width, 720);  // the machine boots in text mode
  EXPECT_EQ(vga_.framesCompleted(), sink_.frames.back().number + 1);
}

TEST(VgaTiming, InputStatusAndNextEventThroughTheFrame) {
  const int64_t frame = 3 * kDotsPerFrame;
  auto at = [&](int line, int dot) { return timeOfDots(frame + line * 800 + dot); };
  const struct {
    int line, dot;
    uint8_t status;
    int nextLine, nextDot;
  } cases[] = {
      {0, 0, 0x00, 0, 640},     {0, 639, 0x00, 0, 640},   {0, 640, 0x01, 1, 0},
      {399, 700, 0x01, 400, 0}, {400, 0, 0x01, 412, 0},   {411, 799, 0x01, 412, 0},
      {412, 0, 0x09, 414, 0},   {413, 799, 0x09, 414, 0}, {414, 0, 0x01, 449, 0},
      {448, 799, 0x01, 449, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.dot));
    EXPECT_EQ(vgahw::Scanout::inputStatus(at(c.line, c.dot)), c.status);
    EXPECT_EQ(vgahw::Scanout::nextEvent(at(c.line, c.dot)), at(c.nextLine, c.nextDot));
    const Time retrace = vgahw::Scanout::nextRetraceChange(at(c.line, c.dot));
    EXPECT_EQ(retrace, c.line < 412 ? at(412, 0) : c.line < 414 ? at(414, 0) : at(449 + 412, 0));
  }
}

TEST_F(VgaScanout, ReadingInputStatusResetsTheAttributeFlipFlop) {
  vga_.setMode(0x13);
  vga_.writePort(0x3C0, 0x11);  // index
  vga_.readPort(0x3DA);         // next write is an index again
  vga_.writePort(0x3C0, 0x12 | 0x20);
  vga_.writePort(0x3C0, 0x07);
  EXPECT_EQ(vga_.attributeRegister(0x12), 0x07);
  EXPECT_EQ(vga_.attributeRegister(0x11), 0x00);
  // With the palette address source bit clear the screen shows the border.
  attr(0x11, 0x2C);
  vga_.fillMemBlock(0, 5, 64000);
  vga_.readPort(0x3DA);
  vga_.writePort(0x3C0, 0x00);
  const Frame& f = wholeFrame();
  EXPECT_EQ(f.at(10, 10), 0x2C);
}

// Input status answers at 3DAh with misc output bit 0 set and at 3BAh with
// it clear (the other address reads FFh and leaves the flip-flop alone),
// after a misc write and after a mode set alike; where it answers, the read
// resets the attribute flip-flop and gives the beam's bits.
TEST_F(VgaScanout, InputStatusFollowsMiscOutputBitZero) {
  const struct {
    const char* how;
    std::function<void()> set;
    uint16_t status, other;
  } cases[] = {
      {"misc 66h", [&] { vga_.writePort(0x3C2, 0x66); }, 0x3BA, 0x3DA},
      {"misc 67h", [&] { vga_.writePort(0x3C2, 0x67); }, 0x3DA, 0x3BA},
      {"misc 66h, then mode 13h", [&] { vga_.writePort(0x3C2, 0x66), vga_.setMode(0x13); }, 0x3DA,
       0x3BA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.set();
    for (int step = 0; step < 40; ++step) {
      vga_.writePort(0x3C0, 0x11);  // the flip-flop now waits for data
      EXPECT_EQ(vga_.readPort(c.other), 0xFF);
      vga_.writePort(0x3C0, 0x2A);  // data for 11h: the read changed nothing
      EXPECT_EQ(vga_.attributeRegister(0x11), 0x2A);
      vga_.writePort(0x3C0, 0x11);
      const uint8_t status = vga_.readPort(c.status);
      EXPECT_EQ(status, vgahw::Scanout::inputStatus(machine_.now()));
      vga_.writePort(0x3C0, 0x20);  // an index again: 11h keeps its value
      EXPECT_EQ(vga_.attributeRegister(0x11), 0x2A);
      for (int i = 0; i < 37; ++i) machine_.poll();  // the beam moves on
    }
  }
}

// Frames in which nothing changed are handed over as repeats of the last
// picture, not drawn again; the sink remembers only what the checks need.
class RepeatRecorder : public FrameSink {
 public:
  void frame(const FrameInfo& info) override {
    ++count;
    if (info.repeat) ++repeats;
    numbers.push_back(info.number);
    flags.push_back(info.repeat);
    last.assign(info.pixels, info.pixels + size_t(info.width) * info.height);
    width = info.width;
    if (probe) probed.push_back(probe(info));
  }
  uint8_t at(int x, int y) const { return last[size_t(y) * width + x]; }
  uint64_t count = 0, repeats = 0;
  std::vector<uint64_t> numbers;
  std::vector<bool> flags;
  std::vector<uint8_t> last;
  int width = 0;
  std::function<uint8_t(const FrameInfo&)> probe;
  std::vector<uint8_t> probed;
};

TEST_F(VgaScanout, AnHourOfUnchangedFramesRepeatsThePictureThenTearsAtTheBeam) {
  RepeatRecorder rec;
  machine_.setFrameSink(&rec);
  vga_.setMode(0x13);
  vga_.fillMemBlock(0, 5, 64000);
  const uint64_t first = vga_.framesCompleted();
  machine_.spend(3600 * kSecond);
  // Every frame reached the sink, in order, and all but the first two (the
  // one the fill happened in and the next) repeat.
  const uint64_t frames = vga_.framesCompleted() - first;
  EXPECT_GT(frames, 252000u);
  ASSERT_EQ(rec.count, frames);
  for (size_t i = 1; i < rec.numbers.size(); ++i) ASSERT_EQ(rec.numbers[i], rec.numbers[i - 1] + 1);
  EXPECT_EQ(rec.repeats, frames - 2);
  for (int l = 0; l < 400; l += 7) ASSERT_EQ(rec.at(l % 320, l), 5) << l;
  // A fill in the middle of a repeated frame: the lines the beam passed keep
  // the old picture, the rest are drawn anew.
  const int64_t frameStart = (dotsAt(machine_.now()) / kDotsPerFrame + 1) * kDotsPerFrame;
  machine_.spend(timeOfDots(frameStart + 150 * 800 + 700) - machine_.now());
  machine_.fillBlock(0xA0000, 9, 64000);
  const int line = int((dotsAt(machine_.now()) - frameStart) / 800);
  uint64_t before = rec.count;
  while (rec.count == before) machine_.idle();
  EXPECT_FALSE(rec.flags.back());
  for (int l = 0; l < 400; ++l) ASSERT_EQ(rec.at(0, l), l <= line ? 5 : 9) << l;
  // The next frame is drawn whole (the change came after it began)...
  before = rec.count;
  while (rec.count == before) machine_.idle();
  EXPECT_FALSE(rec.flags.back());
  for (int l = 0; l < 400; ++l) ASSERT_EQ(rec.at(0, l), 9) << l;
  // ... and the one after repeats it.
  before = rec.count;
  while (rec.count == before) machine_.idle();
  EXPECT_TRUE(rec.flags.back());
  machine_.setFrameSink(nullptr);
}

TEST_F(VgaTextScanout, RepeatedTextFramesStillBlink) {
  fillText();
  // A full block that blinks (attribute bit 7 with blinking on): yellow on
  // blue while shown, blue while hidden (16 frames each).
  vga_.writeMem(0x18000, 0xDB);
  vga_.writeMem(0x18001, 0x9E);
  wholeFrame();
  RepeatRecorder rec;
  rec.probe = [](const FrameInfo& info) { return info.pixels[3]; };
  machine_.setFrameSink(&rec);
  machine_.spend(200 * 14270 * kMicrosecond);
  ASSERT_GT(rec.count, 190u);
  const uint8_t yellow = 0x3E, blue = 0x01;
  for (size_t i = 0; i < rec.count; ++i)
    ASSERT_EQ(rec.probed[i], ((rec.numbers[i] >> 4) & 1) ? blue : yellow) << rec.numbers[i];
  // Only a change of blink or cursor phase (every 8 frames) draws again.
  EXPECT_GT(rec.repeats, rec.count * 3 / 4);
  machine_.setFrameSink(nullptr);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

// Records what the repeat flags of each frame say.
class FlagRecorder : public FrameSink {
 public:
  void frame(const FrameInfo& info) override {
    repeat.push_back(info.repeat);
    samePixels.push_back(info.samePixels);
    pixels.assign(info.pixels, info.pixels + size_t(info.width) * info.height);
    dac.assign(info.dac, info.dac + 768);
  }
  std::vector<bool> repeat, samePixels;
  std::vector<uint8_t> pixels, dac;
};

// Lets the machine idle until `rec` has one more frame.
void nextFrame(Machine& machine, const FlagRecorder& rec) {
  const size_t n = rec.repeat.size();
  while (rec.repeat.size() == n) machine.idle();
}

// Writes of what is already there change no picture: the frames keep
// repeating. A DAC change alone keeps the pixels (and says so) but not the
// frame.
TEST_F(VgaScanout, WritesThatChangeNothingKeepRepeatingAndTheDacAloneKeepsThePixels) {
  FlagRecorder rec;
  machine_.setFrameSink(&rec);
  vga_.setMode(0x13);
  vga_.fillMemBlock(0, 7, 64000);
  auto nextFrame = [&] { pc::nextFrame(machine_, rec); };
  nextFrame();
  nextFrame();
  nextFrame();
  ASSERT_TRUE(rec.repeat.back());
  const std::vector<uint8_t> picture = rec.pixels;
  const struct {
    const char* what;
    std::function<void()> write;
  } unchanged[] = {
      {"a byte", [&] { vga_.writeMem(100, 7); }},
      {"a block", [&] { vga_.fillMemBlock(0, 7, 64000); }},
      {"the map mask", [&] { seq(2, 0x03), seq(2, 0x0F); }},
      {"a graphics register", [&] { vga_.writePort(0x3CE, 8), vga_.writePort(0x3CF, 0xFF); }},
      {"the start address as it is", [&] { crtc(0x0C, 0), crtc(0x0D, 0); }},
      {"a palette register as it is", [&] { attr(3, vga_.attributeRegister(3)); }},
      {"a CRTC index past the registers", [&] { crtc(0x30, 0x55); }},
      {"the sequencer's reset and memory mode",
       [&] { seq(0, 0x01), seq(0, 0x03), seq(4, vga_.sequencerRegister(4)); }},
      {"the DAC mask as it is", [&] { vga_.writePort(0x3C6, 0xFF); }},
      {"a DAC entry as it is",
       [&] {
         uint8_t rgb[768];
         vga_.dac(rgb);
         vga_.writePort(0x3C8, 9);
         for (int i = 0; i < 3; ++i) vga_.writePort(0x3C9, rgb[27 + i]);
       }},
  };
  for (const auto& u : unchanged) {
    SCOPED_TRACE(u.what);
    u.write();
    nextFrame();
    nextFrame();
    EXPECT_TRUE(rec.repeat.back());
  }
  // A new colour for entry 7 after a frame was handed over (the beam below
  // line 400): the next frame has the same pixels and another DAC, the one
  // after repeats it.
  vga_.writePort(0x3C8, 7);
  for (uint8_t v : {10, 20, 30}) vga_.writePort(0x3C9, v);
  nextFrame();
  EXPECT_FALSE(rec.repeat.back());
  EXPECT_TRUE(rec.samePixels.back());
  EXPECT_EQ(rec.pixels, picture);
  EXPECT_EQ(rec.dac[21], 10);
  nextFrame();
  EXPECT_TRUE(rec.repeat.back());
  // A changed byte is a new picture.
  vga_.writeMem(100, 8);
  nextFrame();
  EXPECT_FALSE(rec.samePixels.back());
  EXPECT_EQ(rec.pixels[size_t(0) * 320 + 100], 8);
  machine_.setFrameSink(nullptr);
}

// Each register scan-out reads, written with another value, makes the next
// frame a new picture, wherever its index lies; written back, the frames
// repeat again.
TEST_F(VgaScanout, EveryPictureRegisterWrittenAnewEndsTheRepeats) {
  FlagRecorder rec;
  machine_.setFrameSink(&rec);
  vga_.setMode(0x13);
  vga_.fillMemBlock(0, 7, 64000);
  auto nextFrame = [&] { pc::nextFrame(machine_, rec); };
  auto pas = [&](bool on) {
    vga_.readPort(0x3DA);
    vga_.writePort(0x3C0, on ? 0x20 : 0x00);
  };
  const struct {
    const char* what;
    std::function<void(bool)> write;  // true: the other value, false: back
  } cases[] = {
      {"CRTC 0Ah (cursor start)", [&](bool o) { crtc(0x0A, o ? 0x0D : 0x20); }},
      {"CRTC 13h (offset)", [&](bool o) { crtc(0x13, o ? 0x29 : 0x28); }},
      {"CRTC 18h (line compare)", [&](bool o) { crtc(0x18, o ? 0x10 : 0xFF); }},
      {"attribute 03h (palette)", [&](bool o) { attr(3, o ? 0x13 : 0x03); }},
      {"attribute 11h (overscan)", [&](bool o) { attr(0x11, o ? 0x04 : 0x00); }},
      {"attribute 14h (colour select)", [&](bool o) { attr(0x14, o ? 0x04 : 0x00); }},
      {"palette address source", [&](bool o) { pas(!o); }},
      {"sequencer 01h (screen off)", [&](bool o) { seq(1, o ? 0x21 : 0x01); }},
      {"sequencer 03h (character maps)", [&](bool o) { seq(3, o ? 0x05 : 0x00); }},
      {"DAC mask", [&](bool o) { vga_.writePort(0x3C6, o ? 0x0F : 0xFF); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.write(false);
    nextFrame();
    nextFrame();
    nextFrame();
    ASSERT_TRUE(rec.repeat.back());
    c.write(true);
    nextFrame();
    EXPECT_FALSE(rec.samePixels.back());
    c.write(false);
    nextFrame();
    nextFrame();
    EXPECT_TRUE(rec.repeat.back());
  }
  machine_.setFrameSink(nullptr);
}

// The input status and the next event that the VGA answers from the line
// the beam is in are the ones computed from the time alone.
TEST_F(VgaScanout, InputStatusFromTheBeamsLineIsTheOneFromTheTime) {
  vga_.setMode(0x13);
  // Steps of odd lengths visit every part of the line and of the frame.
  for (int i = 0; i < 3000; ++i) {
    machine_.spend(Time(1 + (i * 7919) % 40000));
    SCOPED_TRACE(machine_.now());
    ASSERT_EQ(vga_.readPort(0x3DA), vgahw::Scanout::inputStatus(machine_.now()));
    ASSERT_EQ(vga_.nextEvent(machine_.now()), vgahw::Scanout::nextEvent(machine_.now()));
  }
}

// A sink that needs no pixels for a while (a headless run that captures
// nothing) gets frames whose lines were not drawn; once it needs them again
// every frame is the one of a run that drew them all along, also when the
// picture stood still meanwhile, changed in mid-frame or only its DAC moved.
class PixelsFrom : public FrameSink {
 public:
  explicit PixelsFrom(uint64_t first) : first_(first) {}
  void frame(const FrameInfo& info) override {
    ++delivered;
    if (delivered <= first_) return;
    frames.push_back({info.number, std::vector<uint8_t>(info.pixels, info.pixels + 320 * 400)});
  }
  bool needsPixels() const override { return delivered >= first_; }
  struct Shown {
    uint64_t number;
    std::vector<uint8_t> pixels;
  };
  std::vector<Shown> frames;
  uint64_t delivered = 0;

 private:
  uint64_t first_;
};

TEST(VgaScanoutPixels, FramesAfterAStretchWithoutPixelsAreThoseOfARunThatDrewThem) {
  // Frame by frame: what the program does in it (every frame waits a whole
  // frame at the end).
  auto program = [](Machine& m, int frame) {
    if (frame == 0) m.vga().setMode(0x13);
    if (frame == 2) m.fillBlock(0xA0000, 9, 64000);
    if (frame == 5) {  // half a frame in, the lower half changes
      m.spend(7 * kMillisecond);
      m.fillBlock(0xA0000 + 32000, 33, 32000);
    }
    if (frame == 7) m.outb(0x3C8, 9), m.outb(0x3C9, 63), m.outb(0x3C9, 0), m.outb(0x3C9, 0);
    if (frame == 9) m.write8(0xA0000 + 12345, 77);
    m.spend(kSecond / 70);
  };
  for (uint64_t from : {uint64_t(0), uint64_t(3), uint64_t(4), uint64_t(6), uint64_t(8)}) {
    SCOPED_TRACE(from);
    Machine always(MachineConfig{}), later(MachineConfig{});
    PixelsFrom all(0), some(from);
    always.setFrameSink(&all);
    later.setFrameSink(&some);
    for (int frame = 0; frame < 12; ++frame) program(always, frame), program(later, frame);
    always.setFrameSink(nullptr);
    later.setFrameSink(nullptr);
    ASSERT_FALSE(some.frames.empty());
    const size_t skip = all.frames.size() - some.frames.size();
    for (size_t i = 0; i < some.frames.size(); ++i) {
      ASSERT_EQ(some.frames[i].number, all.frames[skip + i].number);
      ASSERT_EQ(some.frames[i].pixels, all.frames[skip + i].pixels) << some.frames[i].number;
    }
  }
}

}  // namespace
}  // namespace pc
