// The VGA's register file, video memory and scan-out position, shared by
// the unit files of pc/vga (sequencer, graphics controller, CRTC, attribute
// controller, DAC, memory, scan-out, modes). Private to the VGA.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/types.h"

namespace pc::vgahw {

// Four bits, one per plane, spread to the four bytes of a 32-bit word
// (byte p = FFh when bit p is set).
inline uint32_t expandPlanes(unsigned bits) {
  return ((bits & 1) ? 0x000000FFu : 0) | ((bits & 2) ? 0x0000FF00u : 0) |
         ((bits & 4) ? 0x00FF0000u : 0) | ((bits & 8) ? 0xFF000000u : 0);
}

enum class Addressing : uint8_t { Planar, OddEven, Chain4 };

struct VgaState {
  // ---- video memory: 64 Ki addresses, byte p of each word = plane p.
  std::vector<uint32_t> vram = std::vector<uint32_t>(65536, 0);
  uint32_t latch = 0;

  // ---- registers
  uint8_t misc = 0x67;
  uint8_t featureControl = 0;
  uint8_t seqIndex = 0;
  uint8_t seq[8] = {};
  uint8_t gcIndex = 0;
  uint8_t gc[16] = {};
  uint8_t crtcIndex = 0;
  uint8_t crtc[32] = {};
  bool attrFlipFlop = false;  // false: next 3C0h write is an index
  uint8_t attrIndex = 0x20;   // bits 0-4 index, bit 5 palette address source
  uint8_t attr[32] = {};
  // DAC
  std::array<uint8_t, 768> dac = {};
  uint8_t dacMask = 0xFF;
  uint8_t dacWriteIndex = 0, dacWriteComponent = 0;
  uint8_t dacReadIndex = 0, dacReadComponent = 0;
  uint8_t dacPending[3] = {};
  uint8_t dacState = 0;    // 3C7h read: 0 after a write index, 3 after a read index
  uint64_t dacSerial = 0;  // counts DAC changes, so scan-out sees mid-frame updates
  uint8_t biosMode = 3;

  // ---- derived from the registers (kept current by the units)
  // CPU access path
  Addressing writeAddressing = Addressing::OddEven;
  Addressing readAddressing = Addressing::OddEven;
  uint32_t windowStart = 0x18000, windowSize = 0x8000;  // offset from A0000h
  uint32_t mapMask32 = 0xFFFFFFFFu;
  bool simpleWrite = true;  // write mode 0, no rotate/logic/set-reset, bit mask FFh
  // simpleWrite with every plane enabled: a write is a plain store
  bool plainStore = true;
  // colour path: a 4-bit attribute to a DAC index (palette, plane enable,
  // colour select, pixel mask), and the 8-bit mode's byte to a DAC index
  uint8_t colour16[16] = {};
  // two neighbouring 16-colour pixels at once: entry (right << 4 | left)
  // holds colour16[left] in its low byte, colour16[right] in its high byte
  uint16_t colour16Pairs[256] = {};
  uint8_t colour256[256] = {};
  bool colour256Identity = false;  // colour256[v] == v for every v (the usual)
  uint8_t overscan = 0;
};

// ---------------------------------------------------------------- units --
// sequencer.cpp
void writeSequencer(VgaState& s, uint8_t index, uint8_t value);
// graphics_controller.cpp
void writeGraphics(VgaState& s, uint8_t index, uint8_t value);
// crtc.cpp
void writeCrtc(VgaState& s, uint8_t index, uint8_t value);
// (inline: scan-out asks for them at every line)
inline uint16_t crtcStartAddress(const VgaState& s) {
  return uint16_t(s.crtc[0x0C] << 8 | s.crtc[0x0D]);
}
inline uint16_t crtcLineCompare(const VgaState& s) {
  return uint16_t(s.crtc[0x18] | (s.crtc[7] & 0x10) << 4 | (s.crtc[9] & 0x40) << 3);
}
inline uint16_t crtcVerticalDisplayEnd(const VgaState& s) {
  return uint16_t(s.crtc[0x12] | (s.crtc[7] & 0x02) << 7 | (s.crtc[7] & 0x40) << 3);
}
inline uint16_t crtcCursorAddress(const VgaState& s) {
  return uint16_t(s.crtc[0x0E] << 8 | s.crtc[0x0F]);
}
// attribute_controller.cpp
void writeAttributePort(VgaState& s, uint8_t value);
uint8_t readAttributeData(const VgaState& s);
void rebuildColours(VgaState& s);
// dac.cpp
void writeDacPort(VgaState& s, uint16_t port, uint8_t value);
uint8_t readDacPort(VgaState& s, uint16_t port);
// memory.cpp
void updateAccess(VgaState& s);
// (readByte/writeByte: memory_access.h) The writes return true when they
// changed video memory.
bool writeBlock(VgaState& s, uint32_t offset, const uint8_t* source, uint32_t bytes);
bool fillBlock(VgaState& s, uint32_t offset, uint8_t value, uint32_t bytes);
void readBlock(VgaState& s, uint32_t offset, uint8_t* dest, uint32_t bytes);
bool copyBlock(VgaState& s, uint32_t destOffset, uint32_t sourceOffset, uint32_t bytes);
// modes.cpp: false for modes the BIOS does not know (nothing changes)
bool applyMode(VgaState& s, uint8_t mode, const uint8_t* font);
void defaultPalette256(uint8_t* rgb768);
void egaPalette64(uint8_t* rgb192);

}  // namespace pc::vgahw
