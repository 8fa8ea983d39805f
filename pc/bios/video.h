// The BIOS video services (int 10h) and the text cursor / teletype, over the
// VGA unit. The Bios object owns one and forwards int 10h to it.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

class VideoBios {
 public:
  explicit VideoBios(Machine& machine);
  // 00h set mode (03h, 0Dh, 13h; bit 7 keeps memory), 01h cursor shape,
  // 02h/03h cursor position, 06h/07h scroll, 08h/09h/0Ah characters,
  // 0Eh teletype, 0Fh get mode, 10h palette (as far as used), 11h font
  // (as far as used), 1Ah display combination (BL = 08h: VGA colour).
  void int10(Regs& regs);
  void teletype(uint8_t ch);
  uint8_t currentMode() const;

 private:
  struct Geometry {
    int columns, rows, charHeight;
    bool text;
  };
  Geometry geometry() const;
  void setMode(Regs& r);
  void setCursorShape(uint8_t start, uint8_t end);
  void setCursor(int page, int row, int col);
  int cursorRow(int page) const;
  int cursorCol(int page) const;
  int activePage() const;
  void updateHardwareCursor();
  void selectPage(int page);
  // Character cells of a page: text memory or 8x8 cells in mode 13h.
  void putCell(int page, int row, int col, uint8_t ch, uint8_t attr, bool withAttr);
  uint16_t getCell(int page, int row, int col);
  void scroll(int lines, bool up, uint8_t attr, int top, int left, int bottom, int right);
  void teletypeColour(uint8_t ch, uint8_t colour);
  void palette(Regs& r);
  void font(Regs& r);
  void crtc(uint8_t index, uint8_t value);

  Machine& machine_;
};

}  // namespace pc
