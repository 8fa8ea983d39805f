// The BIOS video services (int 10h) over the VGA unit, with the video part
// of the BIOS data area: 0449h mode, 044Ah columns, 044Ch page size, 044Eh
// page start, 0450h cursor positions (column, row; eight pages), 0460h/0461h
// cursor end/start, 0462h active page, 0463h CRTC port, 0484h rows - 1,
// 0485h character height. Text goes to B8000h in mode 03h; mode 13h draws
// 8x8 cells in modes 13h and 0Dh (the 8x16 glyphs folded to eight rows).
#include "pc/bios/video.h"

#include <algorithm>
#include <vector>

#include "pc/vga/vga.h"

namespace pc {

namespace {

// Carries out int 10h by writing to the VGA's ports and memory while keeping the matching fields
// of the BIOS data area up to date. int10 picks the service from AH; setMode lays down the data
// area fields that the cursor, page and drawing services later read back. The grid comes from the
// VGA's current mode, while page and cursor positions come from emulated memory, so a program that
// writes those fields directly also steers these services. Characters are drawn through putCell,
// and teletype output combines it with scroll and setCursor.
constexpr uint32_t kMode = 0x449, kColumns = 0x44A, kPageSize = 0x44C, kPageStart = 0x44E;
constexpr uint32_t kCursorPos = 0x450, kCursorEnd = 0x460, kCursorStart = 0x461;
constexpr uint32_t kActivePage = 0x462, kCrtcPort = 0x463, kModeControl = 0x465;
constexpr uint32_t kRows = 0x484, kCharHeight = 0x485, kVideoControl = 0x487;
constexpr uint32_t kVideoFlags = 0x489;
constexpr uint32_t kTextOffset = 0x18000;  // B8000h in the VGA's window

}  // namespace

VideoBios::VideoBios(Machine& machine) : machine_(machine) {}

// Asks the VGA itself, whereas function 0Fh reports the mode byte stored in the data area.
uint8_t VideoBios::currentMode() const { return machine_.vga().mode(); }

VideoBios::Geometry VideoBios::geometry() const {
  switch (machine_.vga().mode()) {
    case 0x0D:  // both graphics modes keep a 40x25 text grid of 8-line cells
    case 0x13:
      return {40, 25, 8, false};
    default:
      return {80, 25, 16, true};
  }
}

int VideoBios::activePage() const { return machine_.read8(kActivePage) & 7; }
// Each page has two bytes, column first, so page 2 has its column at 454h and its row at 455h. The
// mask keeps the access inside the eight pairs.
int VideoBios::cursorCol(int page) const { return machine_.read8(kCursorPos + 2 * (page & 7)); }
int VideoBios::cursorRow(int page) const { return machine_.read8(kCursorPos + 2 * (page & 7) + 1); }

// The index must go out before the value, since port 3D5h writes whichever register 3D4h last
// selected.
void VideoBios::crtc(uint8_t index, uint8_t value) {
  Vga& vga = machine_.vga();
  vga.writePort(0x3D4, index);
  vga.writePort(0x3D5, value);
}

void VideoBios::updateHardwareCursor() {
  const Geometry g = geometry();
  if (!g.text) return;
  const int page = activePage();
  // The CRTC counts cells, not bytes, so the page start is halved. With page 1 at 1000h, row 2 and
  // column 5 give 800h + 165 = 8A5h, sent as 08h and A5h.
  uint32_t at = machine_.read16(kPageStart) / 2 + cursorRow(page) * g.columns + cursorCol(page);
  crtc(0x0E, uint8_t(at >> 8));
  crtc(0x0F, uint8_t(at));
}

void VideoBios::setCursor(int page, int row, int col) {
  page &= 7;
  machine_.write8(kCursorPos + 2 * page, uint8_t(col));
  machine_.write8(kCursorPos + 2 * page + 1, uint8_t(row));
  // A position set for a hidden page is only remembered; selectPage brings the hardware cursor
  // there when the page is shown.
  if (page == activePage()) updateHardwareCursor();
}

void VideoBios::setCursorShape(uint8_t start, uint8_t end) {
  // The shape is stored as the caller gave it, before any stretching, so function 03h returns the
  // same values that function 01h received.
  machine_.write8(kCursorStart, start);
  machine_.write8(kCursorEnd, end);
  // Shapes given for 8-line cells are stretched to the 16-line cell, so the
  // usual 06h-07h underline stays at the bottom.
  uint8_t s = start & 0x1F, e = end & 0x1F;
  if (geometry().charHeight == 16 && s <= 7 && e <= 7 && !(start & 0x20)) {
    if (s >= 4) s = uint8_t(s + 7);
    if (e >= 4) e = uint8_t(e + 7);
  }
  crtc(0x0A, uint8_t((start & 0x60) | s));
  crtc(0x0B, e);
}

void VideoBios::selectPage(int page) {
  const Geometry g = geometry();
  if (!g.text) return;
  page &= 7;
  const uint16_t start = uint16_t(page * machine_.read16(kPageSize));
  // The active page and its start must be stored before updateHardwareCursor, which reads both to
  // place the cursor.
  machine_.write8(kActivePage, uint8_t(page));
  machine_.write16(kPageStart, start);
  crtc(0x0C, uint8_t((start / 2) >> 8));
  crtc(0x0D, uint8_t(start / 2));
  updateHardwareCursor();
}

void VideoBios::setMode(Regs& r) {
  const uint8_t requested = r.al();
  const uint8_t mode = requested & 0x7F;
  if (mode != 0x03 && mode != 0x0D && mode != 0x13) return;  // not a mode this VGA BIOS sets
  // The VGA gets the request with bit 7, which asks for display memory to be kept. The mode byte
  // is stored without that bit, which goes into the video control byte instead.
  machine_.vga().setMode(requested);
  // Must follow the VGA's mode change, because geometry reads the mode from there.
  const Geometry g = geometry();
  machine_.write8(kMode, mode);
  machine_.write16(kColumns, uint16_t(g.columns));
  machine_.write16(kPageSize, mode == 0x03 ? 0x1000 : mode == 0x0D ? 0x2000 : 0xFA00);
  machine_.write16(kPageStart, 0);
  for (int i = 0; i < 16; ++i) machine_.write8(kCursorPos + i, 0);
  machine_.write8(kActivePage, 0);
  machine_.write16(kCrtcPort, 0x3D4);
  machine_.write8(kModeControl, mode == 0x03 ? 0x29 : 0x09);
  machine_.write8(kRows, uint8_t(g.rows - 1));
  machine_.write16(kCharHeight, uint16_t(g.charHeight));
  machine_.write8(kVideoControl, uint8_t((requested & 0x80) | 0x60));
  machine_.write8(kVideoFlags, 0x11);
  // Comes after the page and cursor fields are cleared, so the hardware cursor starts at the top
  // left of page 0.
  if (g.text) {
    setCursorShape(0x06, 0x07);
    updateHardwareCursor();
  }
  r.setAl(mode == 0x03 ? 0x30 : 0x20);
}

void VideoBios::putCell(int page, int row, int col, uint8_t ch, uint8_t attr, bool withAttr) {
  const Geometry g = geometry();
  Vga& vga = machine_.vga();
  if (g.text) {
    // A cell is the character byte followed by its attribute. Page 1, row 0, column 1 lies at
    // 18000h + 1000h + 2 = 19002h. Without withAttr the attribute already in the cell stays.
    uint32_t at = kTextOffset + page * machine_.read16(kPageSize) + (row * g.columns + col) * 2;
    vga.writeMem(at, ch);
    if (withAttr) vga.writeMem(at + 1, attr);
    return;
  }
  const uint8_t* glyph = Vga::defaultFont() + ch * 16;
  if (vga.mode() == 0x0D) {
    // Planar: each plane gets the glyph where its colour bit is set; the
    // sequencer's index and map mask are put back afterwards.
    const uint8_t index = vga.readPort(0x3C4), mapMask = vga.sequencerRegister(2);
    for (int p = 0; p < 4; ++p) {
      vga.writePort(0x3C4, 2);
      vga.writePort(0x3C5, uint8_t(1 << p));
      for (int y = 0; y < 8; ++y) {
        // Two glyph rows are ORed into one, so a stroke present in either of them survives the
        // halving.
        uint8_t bits = glyph[2 * y] | glyph[2 * y + 1];
        // Planes whose colour bit is clear are written with 0, so the old picture under the cell
        // goes too. Colour 05h puts the glyph in planes 0 and 2. A line is 40 bytes, eight pixels
        // to a byte.
        vga.writeMem(uint32_t((row * 8 + y) * 40 + col), (attr >> p) & 1 ? bits : 0);
      }
    }
    vga.writePort(0x3C4, 2);
    vga.writePort(0x3C5, mapMask);
    // The index goes back last, because restoring the map mask needs index 2 selected.
    vga.writePort(0x3C4, index);
    return;
  }
  if (vga.mode() != 0x13) return;
  for (int y = 0; y < 8; ++y) {
    uint8_t bits = glyph[2 * y] | glyph[2 * y + 1];
    // One byte is one pixel and a line is 320 bytes, so row 1, column 2 starts at 8 * 320 + 16 =
    // 2576. Bit 7 of the glyph row is the leftmost pixel, and clear bits are drawn in colour 0.
    uint32_t at = uint32_t((row * 8 + y) * 320 + col * 8);
    for (int x = 0; x < 8; ++x) vga.writeMem(at + x, (bits & (0x80 >> x)) ? attr : 0);
  }
}

uint16_t VideoBios::getCell(int page, int row, int col) {
  const Geometry g = geometry();
  if (!g.text) return 0;
  Vga& vga = machine_.vga();
  uint32_t at = kTextOffset + page * machine_.read16(kPageSize) + (row * g.columns + col) * 2;
  uint8_t ch = vga.readMem(at);
  uint8_t attr = vga.readMem(at + 1);
  // Attribute high and character low is the order in which function 08h returns them in AX.
  return uint16_t(attr << 8 | ch);
}

void VideoBios::scroll(int lines, bool up, uint8_t attr, int top, int left, int bottom, int right) {
  const Geometry g = geometry();
  // Callers may pass a window larger than the screen, such as a bottom row of 255; it is cut to
  // the grid before the test for an empty window.
  bottom = std::min(bottom, g.rows - 1);
  right = std::min(right, g.columns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0: clear the window
  const int page = activePage();
  Vga& vga = machine_.vga();
  auto moveRow = [&](int to, int from) {
    if (g.text) {
      for (int c = left; c <= right; ++c) {
        uint16_t cell = getCell(page, from, c);
        putCell(page, to, c, uint8_t(cell), uint8_t(cell >> 8), true);
      }
    } else if (vga.mode() == 0x13) {
      for (int y = 0; y < 8; ++y)
        for (int x = left * 8; x < (right + 1) * 8; ++x)
          vga.writeMem(uint32_t((to * 8 + y) * 320 + x),
                       vga.readMem(uint32_t((from * 8 + y) * 320 + x)));
    }
  };
  auto blankRow = [&](int row) {
    for (int c = left; c <= right; ++c) {
      if (g.text)
        putCell(page, row, c, ' ', attr, true);
      else
        putCell(page, row, c, 0, attr, true);
    }
  };
  if (up) {
    // Going up, rows are copied from the top down so that each source row is read before it is
    // overwritten. Over rows 0-24 with two lines, row 0 takes row 2 and so on until row 22 takes
    // row 24, then rows 23 and 24 are blanked. When lines equals the height nothing is copied and
    // the whole window is blanked.
    for (int row = top; row + lines <= bottom; ++row) moveRow(row, row + lines);
    for (int row = bottom - lines + 1; row <= bottom; ++row) blankRow(row);
  } else {
    // Going down, the copy starts at the bottom for the same reason.
    for (int row = bottom; row - lines >= top; --row) moveRow(row, row - lines);
    for (int row = top; row < top + lines; ++row) blankRow(row);
  }
}

void VideoBios::teletype(uint8_t ch) { teletypeColour(ch, 0x07); }

void VideoBios::teletypeColour(uint8_t ch, uint8_t colour) {
  const Geometry g = geometry();
  const int page = activePage();
  // The stored position may lie outside the grid, as setCursor does not check it, so it is clamped
  // before anything is drawn.
  int row = std::min(cursorRow(page), g.rows - 1);
  int col = std::min(cursorCol(page), g.columns - 1);
  switch (ch) {
    case 0x07:  // bell: no speaker here
      return;
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0D:
      col = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      // In text modes the character takes on the attribute already in its cell; the colour counts
      // only in graphics modes.
      putCell(page, row, col, ch, colour, !g.text);
      if (++col >= g.columns) {
        col = 0;
        ++row;
      }
      break;
  }
  // A line feed on the last row, or a character in its last column, takes the row to 25; the
  // screen then moves up one line and the cursor stays on row 24.
  if (row >= g.rows) {
    // The new bottom line takes the attribute of the cell under the cursor.
    uint8_t attr = g.text ? uint8_t(getCell(page, g.rows - 1, col) >> 8) : 0;
    scroll(1, true, attr, 0, 0, g.rows - 1, g.columns - 1);
    row = g.rows - 1;
  }
  setCursor(page, row, col);
}

void VideoBios::palette(Regs& r) {
  Vga& vga = machine_.vga();
  auto attrWrite = [&](uint8_t index, uint8_t value) {
    // Port 3C0h takes index and value in turn, and reading 3DAh makes the next write an index.
    vga.readPort(0x3DA);
    vga.writePort(0x3C0, index);
    vga.writePort(0x3C0, value);
    // Bit 5 of the index gives the palette back to the display; the index written above lacks it,
    // and the screen would stay blank without this write.
    vga.writePort(0x3C0, 0x20);
  };
  auto attrRead = [&](uint8_t index) {
    vga.readPort(0x3DA);
    // Bit 5 is set here so that the picture stays on while a register is read. The 3DAh read
    // afterwards leaves the port expecting an index again.
    vga.writePort(0x3C0, index | 0x20);
    uint8_t v = vga.readPort(0x3C1);
    vga.readPort(0x3DA);
    return v;
  };
  const uint32_t table = uint32_t(r.es) * 16 + r.dx();
  switch (r.al()) {
    case 0x00:
      if (r.bl() < 16) attrWrite(r.bl(), r.bh());
      break;
    case 0x01:
      attrWrite(0x11, r.bh());
      break;
    case 0x02:
      // The table at ES:DX has 17 bytes, the sixteen palette registers and then the border colour.
      for (uint8_t i = 0; i < 16; ++i) attrWrite(i, machine_.read8(table + i));
      attrWrite(0x11, machine_.read8(table + 16));
      break;
    case 0x03: {
      uint8_t modeControl = attrRead(0x10);
      // Bit 3 of the mode control register chooses whether attribute bit 7 means blinking or a
      // bright background.
      attrWrite(0x10, r.bl() ? (modeControl | 0x08) : (modeControl & ~0x08));
      break;
    }
    case 0x07:
      if (r.bl() < 16) r.setBh(attrRead(r.bl()));
      break;
    case 0x08:
      r.setBh(attrRead(0x11));
      break;
    case 0x09:
      for (uint8_t i = 0; i < 16; ++i) machine_.write8(table + i, attrRead(i));
      machine_.write8(table + 16, attrRead(0x11));
      break;
    case 0x10:
      vga.writePort(0x3C8, r.bl());
      // The DAC takes red, green and blue in this order from one port, so the three writes must
      // not be reordered.
      vga.writePort(0x3C9, r.dh());
      vga.writePort(0x3C9, r.ch());
      vga.writePort(0x3C9, r.cl());
      break;
    case 0x12:
      vga.writePort(0x3C8, r.bl());
      // The count is cut so that the block ends at DAC entry 255: with BL = 250 and CX = 20 only 6
      // entries, or 18 bytes, are read.
      for (uint32_t i = 0; i < uint32_t(std::min<int>(r.cx(), 256 - r.bl())) * 3; ++i)
        vga.writePort(0x3C9, machine_.read8(table + i));
      break;
    case 0x15:
      vga.writePort(0x3C7, r.bl());
      r.setDh(vga.readPort(0x3C9));
      r.setCh(vga.readPort(0x3C9));
      r.setCl(vga.readPort(0x3C9));
      break;
    case 0x17:
      vga.writePort(0x3C7, r.bl());
      for (uint32_t i = 0; i < uint32_t(std::min<int>(r.cx(), 256 - r.bl())) * 3; ++i)
        machine_.write8(table + i, vga.readPort(0x3C9));
      break;
    default:
      break;
  }
}

void VideoBios::font(Regs& r) {
  Vga& vga = machine_.vga();
  switch (r.al()) {
    case 0x00:
    case 0x10: {  // user font at ES:BP: BH bytes a glyph, CX glyphs from DX, map BL
      const int height = std::min<int>(r.bh(), 32);
      const int count = std::min<int>(r.cx(), 256);
      std::vector<uint8_t> glyphs(size_t(count) * height);
      const uint32_t from = uint32_t(r.es) * 16 + uint16_t(r.ebp);
      for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = machine_.read8(from + uint32_t(i));
      vga.loadFont(glyphs.data(), height, r.dx(), count, r.bl());
      // Only this variant changes the cell height; function 00h just loads the glyphs. The low
      // five bits of CRTC register 9 hold the height less one and the upper three are kept. A
      // height of 8 stores 7 there and 400 / 8 - 1 = 49 as the last row; a height of 0 would
      // divide by zero and is left out.
      if (r.al() == 0x10 && height > 0) {
        crtc(0x09, uint8_t((vga.crtcRegister(0x09) & 0xE0) | (height - 1)));
        machine_.write16(kCharHeight, uint16_t(height));
        machine_.write8(kRows, uint8_t(400 / height - 1));
      }
      break;
    }
    case 0x04:
    case 0x14:  // the ROM's 8x16 font
      vga.loadFont(Vga::defaultFont(), 16, 0, 256, r.bl());
      if (r.al() == 0x14) {
        crtc(0x09, uint8_t((vga.crtcRegister(0x09) & 0xE0) | 15));
        machine_.write16(kCharHeight, 16);
        machine_.write8(kRows, 24);
      }
      break;
    case 0x30:
      r.setCx(machine_.read16(kCharHeight));
      r.setDl(machine_.read8(kRows));
      r.es = 0;
      r.ebp &= 0xFFFF0000u;
      break;
    default:
      break;
  }
}

void VideoBios::int10(Regs& r) {
  const Geometry g = geometry();
  switch (r.ah()) {
    case 0x00:
      setMode(r);
      break;
    case 0x01:
      setCursorShape(r.ch(), r.cl());
      break;
    case 0x02:
      setCursor(r.bh(), r.dh(), r.dl());
      break;
    case 0x03:
      r.setDh(uint8_t(cursorRow(r.bh())));
      r.setDl(uint8_t(cursorCol(r.bh())));
      r.setCh(machine_.read8(kCursorStart));
      r.setCl(machine_.read8(kCursorEnd));
      break;
    case 0x05:
      selectPage(r.al());
      break;
    case 0x06:
    case 0x07:
      // CH and CL are the top left corner, DH and DL the bottom right one, and BH is the attribute
      // for the blanked rows.
      scroll(r.al(), r.ah() == 0x06, r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x08: {
      uint16_t cell = getCell(r.bh() & 7, cursorRow(r.bh()), cursorCol(r.bh()));
      r.setAx(cell);
      break;
    }
    case 0x09:
    case 0x0A: {
      const int page = g.text ? (r.bh() & 7) : 0;
      int row = cursorRow(page), col = cursorCol(page);
      // The run wraps at the right edge but stops below the last row without scrolling, and the
      // stored cursor does not move. From column 0 of row 24, a CX of 100 writes 80 cells.
      for (int n = 0; n < r.cx() && row < g.rows; ++n) {
        putCell(page, row, col, r.al(), r.bl(), r.ah() == 0x09 || !g.text);
        if (++col >= g.columns) {
          col = 0;
          ++row;
        }
      }
      break;
    }
    case 0x0E:
      teletypeColour(r.al(), r.bl());
      break;
    case 0x0F:
      r.setAl(machine_.read8(kMode));
      r.setAh(uint8_t(machine_.read16(kColumns)));
      r.setBh(uint8_t(activePage()));
      break;
    case 0x10:
      palette(r);
      break;
    case 0x11:
      font(r);
      break;
    case 0x12:
      if (r.bl() == 0x10) {  // EGA information: colour, 256 KiB
        r.setBh(0x00);
        r.setBl(0x03);
        r.setCh(0x00);
        r.setCl(0x09);
      }
      break;
    case 0x1A:
      if (r.al() == 0x00) {
        // 1Ah in AL is how a caller learns that the function exists, as unknown functions leave
        // the registers as they were.
        r.setAl(0x1A);
        r.setBl(0x08);  // VGA with a colour monitor
        r.setBh(0x00);
      } else if (r.al() == 0x01) {
        r.setAl(0x1A);
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
