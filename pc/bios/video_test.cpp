// The video BIOS through int 10h: mode set and the data area, teletype with
// scrolling, windows, characters, cursor, pages, palette and display
// combination services.
#include "pc/bios/video.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios/bios.h"
#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace pc {
namespace {

// Each test drives a whole Machine through interrupt 10h and then checks what the call left in VGA
// memory, in the VGA registers and in the data area from 0x449 up. The helpers ch, at and rowText
// only make sense in 80-column text on page 0.
class VideoBiosTest : public ::testing::Test {
 protected:
  VideoBiosTest() : m_(MachineConfig{}) {}
  Regs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.setAx(ax);
    r.setBx(bx);
    r.setCx(cx);
    r.setDx(dx);
    // Results come back in the same registers, so the returned copy shows what the service
    // answered.
    m_.interrupt(0x10, r);
    return r;
  }
  uint8_t ch(int row, int col) {
    // VGA memory offsets count from A0000h, so text at B8000h begins at 18000h. A cell is two
    // bytes, character then attribute: row 1, column 0 is at 18000h + 160.
    return m_.vga().readMem(uint32_t(0x18000 + (row * 80 + col) * 2));
  }
  uint8_t at(int row, int col) {
    return m_.vga().readMem(uint32_t(0x18000 + (row * 80 + col) * 2 + 1));
  }
  std::string rowText(int row, int cols) {
    std::string s;
    for (int c = 0; c < cols; ++c) s += char(ch(row, c));
    return s;
  }
  void print(const std::string& s) {
    for (char c : s) m_.bios().teletype(uint8_t(c));
  }
  uint16_t crtcWord(uint8_t high) {
    // The CRTC splits 16-bit values over two registers, with the high byte at the lower index:
    // 0Ch/0Dh start address, 0Eh/0Fh cursor.
    return uint16_t(m_.vga().crtcRegister(high) << 8 | m_.vga().crtcRegister(high + 1));
  }

  Machine m_;
};

TEST_F(VideoBiosTest, ModeSetFillsTheDataAreaAndGetModeReportsIt) {
  const struct {
    uint8_t mode, columns, charHeight;
  } cases[] = {{0x13, 40, 8}, {0x0D, 40, 8}, {0x03, 80, 16}};
  for (auto c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Moving to row 5, column 5 first means the zero expected at 0x450 proves a reset.
    int10(0x0200, 0, 0, 0x0505);  // the cursor goes home on a mode set
    int10(c.mode);
    EXPECT_EQ(m_.vga().mode(), c.mode);
    EXPECT_EQ(m_.read8(0x449), c.mode);
    EXPECT_EQ(m_.read16(0x44A), c.columns);
    // The data area holds the number of rows minus one.
    EXPECT_EQ(m_.read8(0x484), 24);
    EXPECT_EQ(m_.read16(0x485), c.charHeight);
    EXPECT_EQ(m_.read16(0x463), 0x3D4);
    EXPECT_EQ(m_.read16(0x450), 0);
    Regs r = int10(0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), c.columns);
    EXPECT_EQ(r.bh(), 0);
  }
  int10(0x0012);  // not a mode of this BIOS: nothing changes
  // 03h is the last case of the loop above, so these two checks depend on the order of the cases.
  EXPECT_EQ(m_.read8(0x449), 0x03);
  EXPECT_EQ(m_.vga().mode(), 0x03);
}

TEST_F(VideoBiosTest, TeletypeHandlesControlsWrapsAndScrolls) {
  int10(0x0003);
  print("AB\r\nC");
  EXPECT_EQ(rowText(0, 2), "AB");
  EXPECT_EQ(ch(1, 0), 'C');
  EXPECT_EQ(m_.read8(0x450), 1);  // column
  EXPECT_EQ(m_.read8(0x451), 1);  // row
  // Row 1, column 1 is cell 1 * 80 + 1 = 81.
  EXPECT_EQ(crtcWord(0x0E), 81);  // hardware cursor follows
  // Backspace returns to column 0, D replaces C, and the bell neither prints nor moves the cursor.
  // The literal is split because D is a hex digit and would otherwise join the \x08 escape.
  print(
      "\x08"
      "D\x07");
  EXPECT_EQ(ch(1, 0), 'D');
  EXPECT_EQ(ch(1, 1), ' ');
  EXPECT_EQ(m_.read8(0x450), 1);

  int10(0x0003);
  // 85 characters are one full row of 80 plus five on the next.
  print(std::string(85, 'w'));
  EXPECT_EQ(ch(0, 79), 'w');
  EXPECT_EQ(rowText(1, 6), "wwwww ");

  int10(0x0003);
  for (int i = 0; i < 26; ++i) print("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(rowText(0, 7), "line 2 ");
  EXPECT_EQ(rowText(23, 7), "line 25");
  EXPECT_EQ(rowText(24, 7), "       ");
  EXPECT_EQ(at(24, 0), 0x07);
  EXPECT_EQ(m_.read8(0x451), 24);
  EXPECT_EQ(m_.read8(0x450), 0);
}

TEST_F(VideoBiosTest, ScrollWindowsUpDownAndClear) {
  int10(0x0003);
  auto fill = [&] {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        // Each row gets its own letter, 'a' for row 0 to 'y' for row 24, so a letter found later
        // tells which row it came from.
        m_.vga().writeMem(uint32_t(0x18000 + (r * 80 + c) * 2), uint8_t('a' + r));
        m_.vga().writeMem(uint32_t(0x18000 + (r * 80 + c) * 2 + 1), 0x07);
      }
  };
  fill();
  // CX holds the top left corner and DX the bottom right, row in the high byte, both inclusive.
  // Rows 5-8 receive rows 7-10, and rows 9-10 are blanked with the attribute in BH.
  int10(0x0602, 0x1F00, 0x050A, 0x0A14);  // up 2 in rows 5-10, columns 10-20
  EXPECT_EQ(ch(5, 10), 'a' + 7);
  EXPECT_EQ(ch(8, 20), 'a' + 10);
  EXPECT_EQ(ch(9, 15), ' ');
  EXPECT_EQ(at(10, 20), 0x1F);
  EXPECT_EQ(ch(5, 9), 'a' + 5);  // outside the window
  EXPECT_EQ(ch(5, 21), 'a' + 5);
  EXPECT_EQ(ch(11, 10), 'a' + 11);
  fill();
  int10(0x0701, 0x2000, 0x0000, 0x184F);  // down 1, whole screen
  EXPECT_EQ(ch(0, 0), ' ');
  EXPECT_EQ(at(0, 0), 0x20);
  EXPECT_EQ(ch(1, 0), 'a');
  EXPECT_EQ(ch(24, 79), 'a' + 23);
  int10(0x0600, 0x7000, 0x0000, 0x184F);  // 0 lines: clear
  EXPECT_EQ(ch(12, 40), ' ');
  EXPECT_EQ(at(12, 40), 0x70);
}

TEST_F(VideoBiosTest, CharactersAtTheCursorCursorShapeAndPages) {
  int10(0x0003);
  int10(0x0200, 0, 0, 0x024E);  // row 2, column 78
  // CX = 3 copies starting at column 78 fill the row and run on into the next one.
  int10(0x095A, 0x004E, 3);
  EXPECT_EQ(ch(2, 78), 'Z');
  EXPECT_EQ(ch(2, 79), 'Z');
  EXPECT_EQ(ch(3, 0), 'Z');
  EXPECT_EQ(at(3, 0), 0x4E);
  EXPECT_EQ(m_.read8(0x450), 78);  // 09h leaves the cursor
  EXPECT_EQ(int10(0x0800).ax(), 0x4E5A);
  // BL is 0 here, yet the attribute 4Eh must survive.
  int10(0x0A41, 0x0000, 1);  // character only
  EXPECT_EQ(int10(0x0800).ax(), 0x4E41);
  Regs r = int10(0x0300);
  EXPECT_EQ(r.dh(), 2);
  EXPECT_EQ(r.dl(), 78);

  int10(0x0100, 0, 0x0607);  // the CGA underline becomes rows 13-14 of 16
  EXPECT_EQ(m_.vga().crtcRegister(0x0A), 0x0D);
  EXPECT_EQ(m_.vga().crtcRegister(0x0B), 0x0E);
  // Bit 5 of the start value hides the cursor and must reach the same bit of CRTC register 0Ah.
  int10(0x0100, 0, 0x2000);
  EXPECT_TRUE(m_.vga().crtcRegister(0x0A) & 0x20);

  int10(0x0501);
  EXPECT_EQ(m_.read8(0x462), 1);
  // The start address counts character cells, so a 4096-byte page begins at 2048.
  EXPECT_EQ(crtcWord(0x0C), 2048);
  EXPECT_EQ(int10(0x0F00).bh(), 1);
}

TEST_F(VideoBiosTest, PaletteServices) {
  int10(0x0013);
  // Red is in DH, green in CH and blue in CL; the entry's three bytes start at 5 * 3 = 15 in the
  // DAC copy.
  int10(0x1010, 5, 0x141E, 0x0A00);  // entry 5 = (10, 20, 30)
  uint8_t dac[768];
  m_.vga().dac(dac);
  EXPECT_EQ(dac[15], 10);
  EXPECT_EQ(dac[16], 20);
  EXPECT_EQ(dac[17], 30);
  Regs r = int10(0x1015, 5);
  EXPECT_EQ(r.dh(), 10);
  EXPECT_EQ(r.ch(), 20);
  EXPECT_EQ(r.cl(), 30);
  // Blocks through ES:DX.
  for (int i = 0; i < 6; ++i) m_.write8(0x5000 + i, uint8_t(40 + i));
  Regs b;
  b.setAx(0x1012);
  b.setBx(100);
  b.setCx(2);
  b.es = 0x0500;
  b.setDx(0);
  m_.interrupt(0x10, b);
  b.setAx(0x1017);
  // Reading starts one entry early, so entry 99 lands at 0x6000 and the two entries written above
  // at 0x6003. DX is still 0 from the first call.
  b.setBx(99);
  b.setCx(3);
  b.es = 0x0600;
  m_.interrupt(0x10, b);
  m_.vga().dac(dac);
  EXPECT_EQ(dac[99 * 3], m_.read8(0x6000));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m_.read8(0x6003 + i), 40 + i);

  int10(0x0003);
  int10(0x1000, 0x2A03);  // palette register 3 = 2Ah
  EXPECT_EQ(m_.vga().attributeRegister(3), 0x2A);
  EXPECT_EQ(int10(0x1007, 0x0003).bh(), 0x2A);
  // Bit 3 of attribute register 10h selects blinking.
  int10(0x1003, 0x0000);  // intensity instead of blink
  EXPECT_FALSE(m_.vga().attributeRegister(0x10) & 0x08);
  int10(0x1003, 0x0001);
  EXPECT_TRUE(m_.vga().attributeRegister(0x10) & 0x08);
  int10(0x1001, 0x0900);
  EXPECT_EQ(m_.vga().attributeRegister(0x11), 0x09);
}

TEST_F(VideoBiosTest, DisplayCombinationAndEgaInformation) {
  Regs r = int10(0x1A00);
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bl(), 0x08);
  // BL = 10h asks for EGA information: BH = 0 means colour, and BL = 3 means 256K of video memory.
  r = int10(0x1200, 0x0010);
  EXPECT_EQ(r.bh(), 0x00);
  EXPECT_EQ(r.bl(), 0x03);
  // No mode is set in this test, so the 16-line font and 25 rows are those of the machine's
  // starting mode.
  r = int10(0x1130);
  EXPECT_EQ(r.cx(), 16);
  EXPECT_EQ(r.dl(), 24);
}

TEST_F(VideoBiosTest, TeletypeInGraphicsModesDrawsEightByEightCells) {
  int10(0x0013);
  Regs r;
  r.setAx(0x0E00 | 0xDB);  // full block
  r.setBx(0x000F);
  m_.interrupt(0x10, r);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(m_.vga().readMem(uint32_t(y * 320 + x)), 0x0F);
  // Pixel 8 belongs to the next cell and must stay untouched.
  EXPECT_EQ(m_.vga().readMem(8), 0x00);
  EXPECT_EQ(m_.read8(0x450), 1);

  int10(0x000D);  // planar: the colour's bits pick the planes
  r.setAx(0x0E00 | 0xDB);
  r.setBx(0x0005);
  m_.interrupt(0x10, r);
  for (int y = 0; y < 8; ++y) {
    // A byte covers eight pixels and a row is 40 bytes. Colour 5 is 0101b, so only planes 0 and 2
    // are filled.
    EXPECT_EQ(m_.vga().plane(0, uint32_t(y * 40)), 0xFF);
    EXPECT_EQ(m_.vga().plane(1, uint32_t(y * 40)), 0x00);
    EXPECT_EQ(m_.vga().plane(2, uint32_t(y * 40)), 0xFF);
    EXPECT_EQ(m_.vga().plane(3, uint32_t(y * 40)), 0x00);
  }
  // The map mask must again enable all four planes after drawing, or later writes by a program
  // would miss some.
  EXPECT_EQ(m_.vga().sequencerRegister(2), 0x0F);
}

}  // namespace
}  // namespace pc
