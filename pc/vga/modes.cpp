// BIOS mode set: the standard register values of modes 03h (80x25 text,
// 9x16 cells, 720x400), 0Dh (320x200, 16 colours, planar) and 13h (320x200,
// 256 colours, chain-4), their default palettes, and the text font in plane 2
// (map 0, 32 bytes a glyph).
#include <algorithm>
#include <cstring>

#include "pc/vga/vga_state.h"

namespace pc::vgahw {

namespace {

struct ModeTable {
  uint8_t mode;
  uint8_t misc;
  uint8_t seq[5];
  uint8_t crtc[25];
  uint8_t gc[9];
  uint8_t attr[21];
};

constexpr ModeTable kModes[] = {
    {0x03,
     0x67,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00}},
    {0x0D,
     0x63,
     {0x03, 0x09, 0x0F, 0x00, 0x06},
     {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x13,
     0x63,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00}},
};

// One hue wheel of the default palette: 24 colours around blue, magenta,
// red, yellow, green, cyan, with the five component levels lo ... hi.
void hueWheel(const uint8_t v[5], uint8_t* out) {
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) {
    *out++ = r;
    *out++ = g;
    *out++ = b;
  };
  for (int k = 0; k <= 4; ++k) put(v[k], v[0], v[4]);      // blue -> magenta
  for (int k = 1; k <= 4; ++k) put(v[4], v[0], v[4 - k]);  // -> red
  for (int k = 1; k <= 4; ++k) put(v[4], v[k], v[0]);      // -> yellow
  for (int k = 1; k <= 4; ++k) put(v[4 - k], v[4], v[0]);  // -> green
  for (int k = 1; k <= 4; ++k) put(v[0], v[4], v[k]);      // -> cyan
  for (int k = 1; k <= 3; ++k) put(v[0], v[4 - k], v[4]);  // -> back to blue
}

}  // namespace

void egaPalette64(uint8_t* rgb) {
  // Index bits: 0/1/2 = blue/green/red at 2/3, 3/4/5 = blue/green/red at 1/3.
  for (unsigned i = 0; i < 64; ++i) {
    rgb[i * 3 + 0] = uint8_t(((i >> 2) & 1) * 0x2A + ((i >> 5) & 1) * 0x15);
    rgb[i * 3 + 1] = uint8_t(((i >> 1) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
    rgb[i * 3 + 2] = uint8_t((i & 1) * 0x2A + ((i >> 3) & 1) * 0x15);
  }
}

void defaultPalette256(uint8_t* rgb) {
  std::memset(rgb, 0, 768);
  // 0-15: the sixteen text colours.
  static constexpr uint8_t kText[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  uint8_t ega[192];
  egaPalette64(ega);
  for (int i = 0; i < 16; ++i) std::memcpy(rgb + i * 3, ega + kText[i] * 3, 3);
  // 16-31: a grey ramp.
  static constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                        0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) std::memset(rgb + (16 + i) * 3, kGrey[i], 3);
  // 32-247: nine hue wheels, high/medium/low intensity, each at high,
  // medium and low saturation. 248-255 stay black.
  static constexpr uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
      {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
      {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
      {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  for (int w = 0; w < 9; ++w) hueWheel(kLevels[w], rgb + (32 + w * 24) * 3);
}

bool applyMode(VgaState& s, uint8_t modeByte, const uint8_t* font) {
  const uint8_t mode = modeByte & 0x7F;
  const bool keepMemory = modeByte & 0x80;
  const ModeTable* t = nullptr;
  for (const ModeTable& m : kModes)
    if (m.mode == mode) t = &m;
  if (!t) return false;

  s.misc = t->misc;
  std::memcpy(s.seq, t->seq, sizeof t->seq);
  std::memset(s.crtc, 0, sizeof s.crtc);
  std::memcpy(s.crtc, t->crtc, sizeof t->crtc);
  std::memset(s.gc, 0, sizeof s.gc);
  std::memcpy(s.gc, t->gc, sizeof t->gc);
  std::memset(s.attr, 0, sizeof s.attr);
  std::memcpy(s.attr, t->attr, sizeof t->attr);
  s.attrFlipFlop = false;
  s.attrIndex = 0x20;
  s.dacMask = 0xFF;
  s.biosMode = mode;

  if (mode == 0x13) {
    defaultPalette256(s.dac.data());
  } else {
    egaPalette64(s.dac.data());
  }
  ++s.dacSerial;

  if (!keepMemory) {
    const uint32_t fill = mode == 0x03 ? 0x00000720u : 0;  // blank cells: space, grey on black
    for (uint32_t& w : s.vram) w = (w & 0xFFFF0000u) | fill;
    if (mode != 0x03)
      for (uint32_t& w : s.vram) w = 0;
    else
      for (uint32_t& w : s.vram) w &= 0x00FFFFFFu;  // plane 3 unused in text
  }
  if (mode == 0x03 && font) {
    // Map 0 of plane 2: 256 glyphs of 32 bytes, the 16 rows then blank.
    for (unsigned ch = 0; ch < 256; ++ch)
      for (unsigned r = 0; r < 32; ++r) {
        uint32_t& w = s.vram[ch * 32 + r];
        w = (w & 0xFF00FFFFu) | uint32_t(r < 16 ? font[ch * 16 + r] : 0) << 16;
      }
  }
  updateAccess(s);
  rebuildColours(s);
  return true;
}

}  // namespace pc::vgahw
