// Attribute controller (3C0h index/data through a flip-flop that reading
// 3DAh resets; 3C1h reads data):
//   index bits 0-4 the register, bit 5 (PAS) gives the palette back to the
//   display (clear: the screen shows the overscan colour);
//   00h-0Fh palette, 10h mode control (bit 0 graphics, bit 2 line-graphics
//   ninth column, bit 3 blink, bit 6 8-bit colour, bit 7 P54S: palette bits
//   5-4 from colour select), 11h overscan, 12h colour plane enable,
//   13h horizontal panning, 14h colour select (bits 0-1 = colour bits 5-4
//   under P54S, bits 2-3 = colour bits 7-6).
#include "pc/vga/vga_state.h"

namespace pc::vgahw {

namespace {

uint8_t paletteOut(const VgaState& s, unsigned colour) {
  uint8_t p = s.attr[colour & s.attr[0x12] & 0x0F] & 0x3F;
  if (s.attr[0x10] & 0x80) p = (p & 0x0F) | uint8_t((s.attr[0x14] & 0x03) << 4);
  return uint8_t(p | (s.attr[0x14] & 0x0C) << 4);
}

}  // namespace

void rebuildColours(VgaState& s) {
  for (unsigned i = 0; i < 16; ++i) s.colour16[i] = paletteOut(s, i) & s.dacMask;
  for (unsigned i = 0; i < 256; ++i)
    s.colour16Pairs[i] = uint16_t(s.colour16[i & 15] | s.colour16[i >> 4] << 8);
  // 8-bit mode: each nibble goes through the palette, the two low halves
  // form the byte.
  uint8_t low[16];
  for (unsigned i = 0; i < 16; ++i) low[i] = paletteOut(s, i) & 0x0F;
  for (unsigned v = 0; v < 256; ++v)
    s.colour256[v] = uint8_t(low[v >> 4] << 4 | low[v & 15]) & s.dacMask;
  s.overscan = s.attr[0x11] & s.dacMask;
  s.colour256Identity = true;
  for (unsigned v = 0; v < 256; ++v) s.colour256Identity &= s.colour256[v] == v;
}

void writeAttributePort(VgaState& s, uint8_t value) {
  if (!s.attrFlipFlop) {
    s.attrIndex = value & 0x3F;
  } else {
    uint8_t index = s.attrIndex & 0x1F;
    if (index <= 0x14) {
      s.attr[index] = index < 16 ? (value & 0x3F) : value;
      rebuildColours(s);
    }
  }
  s.attrFlipFlop = !s.attrFlipFlop;
}

uint8_t readAttributeData(const VgaState& s) {
  uint8_t index = s.attrIndex & 0x1F;
  return index <= 0x14 ? s.attr[index] : 0;
}

}  // namespace pc::vgahw
