// BIOS mode set: register values, default palettes, memory clearing and the
// text font in plane 2.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

using Rgb = std::array<uint8_t, 3>;

// Copies out the whole 768-byte DAC and picks the three components of entry i, red first, so i
// must lie in 0 to 255.
Rgb entry(const Vga& vga, int i) {
  uint8_t dac[768];
  vga.dac(dac);
  return {dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]};
}

TEST(VgaModes, RegisterValuesOfTheThreeModes) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  // Registers 2 of the sequencer and 3CCh take just two values over these modes, so the loop
  // derives them from the mode instead of a column.
  const struct {
    uint8_t mode, seq1, seq4, crtc9, crtc13, crtc14, crtc17, gc5, gc6, attr10;
  } cases[] = {
      {0x03, 0x00, 0x02, 0x4F, 0x28, 0x1F, 0xA3, 0x10, 0x0E, 0x0C},
      {0x0D, 0x09, 0x06, 0xC0, 0x14, 0x00, 0xE3, 0x00, 0x05, 0x01},
      {0x13, 0x01, 0x0E, 0x41, 0x28, 0x40, 0xA3, 0x40, 0x05, 0x41},
  };
  for (auto c : cases) {
    SCOPED_TRACE(int(c.mode));
    vga.setMode(c.mode);
    EXPECT_EQ(vga.mode(), c.mode);
    EXPECT_EQ(vga.sequencerRegister(1), c.seq1);
    // Text enables planes 0 and 1, for character and attribute; the graphics modes enable all
    // four.
    EXPECT_EQ(vga.sequencerRegister(2), c.mode == 0x03 ? 0x03 : 0x0F);
    EXPECT_EQ(vga.sequencerRegister(4), c.seq4);
    EXPECT_EQ(vga.crtcRegister(0x09), c.crtc9);
    EXPECT_EQ(vga.crtcRegister(0x13), c.crtc13);
    EXPECT_EQ(vga.crtcRegister(0x14), c.crtc14);
    EXPECT_EQ(vga.crtcRegister(0x17), c.crtc17);
    EXPECT_EQ(vga.crtcRegister(0x18), 0xFF);
    EXPECT_EQ(vga.graphicsRegister(5), c.gc5);
    EXPECT_EQ(vga.graphicsRegister(6), c.gc6);
    EXPECT_EQ(vga.graphicsRegister(8), 0xFF);
    EXPECT_EQ(vga.attributeRegister(0x10), c.attr10);
    // Port 3CCh reads back the miscellaneous output register. 67h and 63h differ in bit 2, part of
    // the clock select, as 720-dot lines need the faster dot clock.
    EXPECT_EQ(vga.readPort(0x3CC), c.mode == 0x03 ? 0x67 : 0x63);
  }
  // A mode this BIOS does not know changes nothing.
  vga.setMode(0x12);
  // 13h is the last case of the loop, so reordering the cases would change the value expected
  // here. applyMode finds no table for 12h and returns before it stores anything.
  EXPECT_EQ(vga.mode(), 0x13);
}

TEST(VgaModes, DefaultPalettes) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.setMode(0x13);
  // The samples sit at the corners of the first hue wheel, four entries apart from 32 (blue) to 52
  // (cyan), and at the starts of other wheels, 32 + 24 * w: 56, 80, 104 and 176 are w = 1, 2, 3
  // and 6. Entry 247 is the last step of wheel 8, 224 + 23.
  const struct {
    int index;
    Rgb rgb;
  } mode13[] = {
      {0, {0, 0, 0}},          {1, {0, 0, 0x2A}},        {6, {0x2A, 0x15, 0}},
      {7, {0x2A, 0x2A, 0x2A}}, {8, {0x15, 0x15, 0x15}},  {15, {0x3F, 0x3F, 0x3F}},
      {16, {0, 0, 0}},         {20, {0x0E, 0x0E, 0x0E}}, {31, {0x3F, 0x3F, 0x3F}},
      {32, {0, 0, 0x3F}},      {36, {0x3F, 0, 0x3F}},    {40, {0x3F, 0, 0}},
      {44, {0x3F, 0x3F, 0}},   {48, {0, 0x3F, 0}},       {52, {0, 0x3F, 0x3F}},
      {55, {0, 0x10, 0x3F}},   {56, {0x1F, 0x1F, 0x3F}}, {80, {0x2D, 0x2D, 0x3F}},
      {104, {0, 0, 0x1C}},     {176, {0, 0, 0x10}},      {247, {0x0B, 0x0C, 0x10}},
      {248, {0, 0, 0}},        {255, {0, 0, 0}},
  };
  for (auto c : mode13) EXPECT_EQ(entry(vga, c.index), c.rgb) << c.index;
  vga.setMode(0x03);
  // Text colours through the attribute palette into the 64-entry EGA DAC.
  const uint8_t textPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.attributeRegister(uint8_t(i)), textPalette[i]);
  // 14h has bits 2 and 4 set: red at 2/3 (2Ah) and green at 1/3 (15h), which gives brown rather
  // than dark yellow.
  EXPECT_EQ(entry(vga, 0x14), (Rgb{0x2A, 0x15, 0x00}));
  EXPECT_EQ(entry(vga, 0x39), (Rgb{0x15, 0x15, 0x3F}));
  EXPECT_EQ(entry(vga, 0x3E), (Rgb{0x3F, 0x3F, 0x15}));
  EXPECT_EQ(entry(vga, 0x07), (Rgb{0x2A, 0x2A, 0x2A}));
}

TEST(VgaModes, ModeSetClearsMemoryUnlessBitSevenAndLoadsTheFont) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.setMode(0x13);
  vga.writeMem(1234, 0x42);
  // 93h is mode 13h with bit 7 set, so the registers are loaded again but the byte stays.
  vga.setMode(0x93);
  EXPECT_EQ(vga.readMem(1234), 0x42);
  vga.setMode(0x13);
  EXPECT_EQ(vga.readMem(1234), 0x00);

  vga.writeMem(1234, 0x42);
  vga.setMode(0x03);
  // Offset 18000h from A0000h is B8000h, the text window. Odd/even addressing finds the character
  // in plane 0 and the attribute in plane 1, so the fill value 0720h reads as a space, then 07h.
  EXPECT_EQ(vga.readMem(0x18000), ' ');
  EXPECT_EQ(vga.readMem(0x18001), 0x07);
  // A glyph takes 32 bytes in plane 2 but 16 in the font: 41h starts at 820h there and at 410h in
  // the font. Rows 16 to 31 must be zero.
  for (int ch : {0x00, 0x41, 0xB1, 0xFA})
    for (int r = 0; r < 32; ++r)
      ASSERT_EQ(vga.plane(2, uint32_t(ch * 32 + r)), r < 16 ? Vga::defaultFont()[ch * 16 + r] : 0)
          << ch << "/" << r;
}

TEST(VgaModes, DacPortsKeepSeparateReadAndWriteState) {
  Machine m{MachineConfig{}};
  Vga& vga = m.vga();
  vga.writePort(0x3C8, 10);
  vga.writePort(0x3C9, 0x41);  // 6 bits kept
  vga.writePort(0x3C9, 2);
  vga.writePort(0x3C7, 10);  // a read in between does not disturb the write
  // 3 reports that the DAC was last set up for reading, although the write of entry 10 still lacks
  // its blue component.
  EXPECT_EQ(vga.readPort(0x3C7), 3);
  vga.writePort(0x3C9, 3);
  vga.writePort(0x3C9, 4);  // entry 11 begins
  vga.writePort(0x3C9, 5);
  vga.writePort(0x3C9, 6);
  // Six components complete entries 10 and 11, so the write index has moved on to 12.
  EXPECT_EQ(vga.readPort(0x3C8), 12);
  EXPECT_EQ(entry(vga, 10), (Rgb{0x01, 2, 3}));
  EXPECT_EQ(entry(vga, 11), (Rgb{4, 5, 6}));
  const uint8_t expected[] = {0x01, 2, 3, 4, 5, 6};
  // The read side still stands at entry 10, red, where the 3C7h write put it, and now returns the
  // values stored since.
  for (uint8_t e : expected) EXPECT_EQ(vga.readPort(0x3C9), e);
  vga.writePort(0x3C6, 0x0F);
  EXPECT_EQ(vga.readPort(0x3C6), 0x0F);
}

TEST(VgaFont, EveryCodePage437GlyphIsThere) {
  const uint8_t* font = Vga::defaultFont();
  // Counts the set dots of a glyph's 16 rows, from 0 to 128.
  auto dots = [&](int ch) {
    int n = 0;
    for (int r = 0; r < 16; ++r) n += __builtin_popcount(font[ch * 16 + r]);
    return n;
  };
  for (int ch = 0; ch < 256; ++ch) {
    if (ch == 0x00 || ch == 0x20 || ch == 0xFF) {
      EXPECT_EQ(dots(ch), 0) << ch;
    } else {
      EXPECT_GT(dots(ch), 0) << ch;
    }
  }
  // Shades get darker, the full block is full, the halves are halves.
  EXPECT_LT(dots(0xB0), dots(0xB1));
  EXPECT_LT(dots(0xB1), dots(0xB2));
  EXPECT_EQ(dots(0xDB), 128);
  EXPECT_EQ(dots(0xDC), 64);
  EXPECT_EQ(dots(0xDF), 64);
  for (int r = 0; r < 16; ++r) {
    // Bit 7 is the leftmost dot, so F0h is the left half and 0Fh the right.
    EXPECT_EQ(font[0xDD * 16 + r], 0xF0);
    EXPECT_EQ(font[0xDE * 16 + r], 0x0F);
    // The vertical lines run through, single and double ones distinct.
    EXPECT_EQ(font[0xB3 * 16 + r], font[0xB3 * 16]);
    EXPECT_EQ(font[0xBA * 16 + r], font[0xBA * 16]);
  }
  // All rows of these two glyphs are equal, as just checked, so row 0 can stand for the whole
  // line.
  EXPECT_NE(font[0xB3 * 16], 0);
  EXPECT_NE(font[0xB3 * 16], font[0xBA * 16]);
  // Code points a reduced console font draws alike get glyphs of their own.
  for (auto [a, b] : {std::pair{0xC4, 0xCD}, {0xC9, 0xDA}, {0x18, 0x1E}, {0xC5, 0xCE}})
    EXPECT_NE(0, std::memcmp(font + a * 16, font + b * 16, 16)) << a << " " << b;
  // The centred dot is small and in the middle.
  EXPECT_LE(dots(0xFA), 6);
  // Box drawing reaches the cell's right edge, which the ninth column repeats.
  bool edge = false;
  // One full row is enough. Its bit 0 is what renderText copies into the ninth dot for C0h to DFh,
  // joining neighbouring cells.
  for (int r = 0; r < 16; ++r) edge |= font[0xC4 * 16 + r] == 0xFF;
  EXPECT_TRUE(edge);
}

}  // namespace
}  // namespace pc
