/*
 * Drives the VGA through its index and data ports, the BIOS video interrupt and block transfers at
 * kVideoBase. A mode is set first, then pixels go in by fill, copy or plane-wise put. The bit mask
 * and plane mask keep their values between calls, and copyVideo leaves the bit mask at 0, so each
 * writer sets both again before it touches video memory. The palette steps work on buffers alone;
 * their result shows only after setPalette.
 */
#include "runtime/vga_services.h"

#include <vector>

namespace runtime {

namespace {
constexpr uint16_t kSeqIndex = 0x3C4, kGcIndex = 0x3CE, kCrtcIndex = 0x3D4;
constexpr uint16_t kAttr = 0x3C0, kStatus = 0x3DA;
constexpr uint16_t kDacRead = 0x3C7, kDacWrite = 0x3C8, kDacData = 0x3C9;

// Bit mask FFh and all four planes: what every plain writer sets first.
void allPlanes(pc::Machine& m) {
  writeGraphics(m, 0x08, 0xFF);
  writeSequencer(m, 0x02, 0x0F);
}

uint8_t step(uint8_t from, uint8_t to) {
  if (from < to) return uint8_t(from + 1);
  if (from > to) return uint8_t(from - 1);
  return from;
}
}  // namespace

void writeSequencer(pc::Machine& m, uint8_t index, uint8_t value) {
  m.outb(kSeqIndex, index);
  m.outb(kSeqIndex + 1, value);
}
void writeGraphics(pc::Machine& m, uint8_t index, uint8_t value) {
  m.outb(kGcIndex, index);
  m.outb(kGcIndex + 1, value);
}
void writeCrtc(pc::Machine& m, uint8_t index, uint8_t value) {
  m.outb(kCrtcIndex, index);
  m.outb(kCrtcIndex + 1, value);
}
uint8_t readCrtc(pc::Machine& m, uint8_t index) {
  m.outb(kCrtcIndex, index);
  return m.inb(kCrtcIndex + 1);
}
bool inRetrace(pc::Machine& m) { return (m.inb(kStatus) & 0x08) != 0; }

void setVideoMode(pc::Machine& m, uint8_t mode) {
  blackPalette(m);
  clearVideo(m, 0, 65536);
  pc::Regs regs;
  regs.setAx(mode);  // AH = 00h set mode
  m.interrupt(0x10, regs);
  // Mode 3 keeps what the BIOS has just set up.
  if (mode != 3) clearVideo(m, 0, 65536);
}

uint8_t getVideoMode(pc::Machine& m) {
  pc::Regs regs;
  regs.setAh(0x0F);
  m.interrupt(0x10, regs);
  return regs.al();
}

void setUnchained(pc::Machine& m) {
  setVideoMode(m, 0x13);
  blackPalette(m);
  unchain(m);
}

void unchain(pc::Machine& m) {
  clearVideo(m, 0, 65536);
  bool wasOn = m.interruptsEnabled();
  m.cli();
  writeSequencer(m, 0x04, 0x06);  // chain-4 off, odd/even off
  writeCrtc(m, 0x14, 0x00);       // doubleword mode off
  writeCrtc(m, 0x17, 0xE3);       // byte mode
  if (wasOn) m.sti();
  // With chain-4 on, 64 KB of addresses reach only a quarter of the memory. Now each address
  // reaches all four planes, so this clear covers the full 256 KB.
  clearVideo(m, 0, 65536);
}

void rechain(pc::Machine& m) {
  clearVideo(m, 0, 65536);
  writeSequencer(m, 0x04, 0x0E);
  writeCrtc(m, 0x14, 0x40);
  writeCrtc(m, 0x17, 0xA3);
  clearVideo(m, 0, 65536);
}

void setPlanar16(pc::Machine& m) {
  setVideoMode(m, 0x0D);
  m.inb(kStatus);  // reset the attribute flip-flop to the index state
  // An index with bit 5 clear also cuts the palette off from the display, until the 20h below.
  m.outb(kAttr, 0x10);
  // Reading 3C1h does not flip the port's state, so the next write to 3C0h is the data for index
  // 10h.
  uint8_t modeControl = m.inb(0x3C1);
  // Bit 7 takes colour bits 4 and 5 from register 14h. With that at 0 and palette entry i holding
  // i, pixel value 9 shows DAC entry 9.
  m.outb(kAttr, uint8_t(modeControl | 0x80));
  m.outb(kAttr, 0x14);
  m.outb(kAttr, 0x00);
  for (uint8_t i = 0; i < 16; ++i) {
    m.outb(kAttr, i);
    m.outb(kAttr, i);
  }
  m.outb(kAttr, 0x20);  // palette address source: display on again
  writeGraphics(m, 0x08, 0xFF);
  writeSequencer(m, 0x02, 0x0F);
  writeGraphics(m, 0x01, 0x00);
}

void clearVideo(pc::Machine& m, uint32_t offset, uint32_t bytes) { fillVideo(m, offset, bytes, 0); }

void fillVideo(pc::Machine& m, uint32_t offset, uint32_t bytes, uint8_t colour) {
  allPlanes(m);
  // A length of 10 fills 8 bytes.
  m.fillBlock(kVideoBase + offset, colour, bytes & ~3u);  // whole dwords
}

void copyVideo(pc::Machine& m, uint32_t dest, uint32_t source, uint32_t bytes) {
  writeGraphics(m, 0x08, 0x00);  // every bit from the latches
  writeSequencer(m, 0x02, 0x0F);
  // Each read loads the latches from all four planes and each write stores them, so one byte moves
  // four planes' worth of pixels.
  m.copyBlock(kVideoBase + dest, kVideoBase + source, bytes);
}

void putPlanes(pc::Machine& m, uint32_t dest, uint32_t sourceLinear, uint32_t bytesPerPlane) {
  writeGraphics(m, 0x08, 0xFF);
  for (int p = 0; p < 4; ++p) {
    writeSequencer(m, 0x02, uint8_t(1 << p));
    const uint8_t* src = m.ram(sourceLinear + p * kPlaneBlock, bytesPerPlane);
    m.writeBlock(kVideoBase + dest, src, bytesPerPlane);
  }
}

void getPlanes(pc::Machine& m, uint32_t destLinear, uint32_t source, uint32_t bytesPerPlane) {
  for (int p = 0; p < 4; ++p) {
    // Reading takes a plane number, writing a mask: plane 2 is 2 here but 4 in putPlanes.
    writeGraphics(m, 0x04, uint8_t(p));
    uint8_t* dst = m.ram(destLinear + p * kPlaneBlock, bytesPerPlane);
    m.readBlock(kVideoBase + source, dst, bytesPerPlane);
  }
}

void putChunky(pc::Machine& m, uint32_t dest, const uint8_t* source, uint32_t bytesPerPlane) {
  writeGraphics(m, 0x08, 0xFF);
  std::vector<uint8_t> plane(bytesPerPlane);
  for (int p = 0; p < 4; ++p) {
    writeSequencer(m, 0x02, uint8_t(1 << p));
    // Plane 1 gets source bytes 1, 5, 9 and so on.
    for (uint32_t k = 0; k < bytesPerPlane; ++k) plane[k] = source[4 * k + p];
    m.writeBlock(kVideoBase + dest, plane.data(), bytesPerPlane);
  }
}

void putChunky(pc::Machine& m, uint32_t dest, uint32_t sourceLinear, uint32_t bytesPerPlane) {
  if (bytesPerPlane == 0) return;
  putChunky(m, dest, m.ram(sourceLinear, 4 * bytesPerPlane), bytesPerPlane);
}

void setStartAddress(pc::Machine& m, uint16_t address) {
  // An interrupt handler that uses the CRTC could otherwise change the index between the two port
  // writes.
  bool wasOn = m.interruptsEnabled();
  m.cli();
  writeCrtc(m, 0x0C, uint8_t(address >> 8));
  writeCrtc(m, 0x0D, uint8_t(address));
  if (wasOn) m.sti();
}

void setCellHeight(pc::Machine& m, uint8_t n) {
  bool wasOn = m.interruptsEnabled();
  m.cli();
  uint8_t v = readCrtc(m, 0x09);
  // readCrtc left the index at 09h, so the data port is enough. The upper three bits stay, among
  // them the split line's bit 9.
  m.outb(kCrtcIndex + 1, uint8_t((v & 0xE0) | (n & 0x1F)));
  if (wasOn) m.sti();
}

void setSplitLine(pc::Machine& m, uint16_t line) {
  uint8_t v11 = readCrtc(m, 0x11);
  m.outb(kCrtcIndex + 1, uint8_t(v11 & 0x7F));  // unprotect 0-7
  writeCrtc(m, 0x18, uint8_t(line));
  uint8_t v07 = readCrtc(m, 0x07);
  m.outb(kCrtcIndex + 1, uint8_t((v07 & ~0x10) | ((line >> 4) & 0x10)));
  uint8_t v09 = readCrtc(m, 0x09);
  m.outb(kCrtcIndex + 1, uint8_t((v09 & ~0x40) | ((line >> 3) & 0x40)));
}

void blackPalette(pc::Machine& m) {
  m.outb(kDacWrite, 0);
  // The DAC moves to the next entry by itself after three components, so one index write serves
  // all 256.
  for (int i = 0; i < 768; ++i) m.outb(kDacData, 0);
}

void setPalette(pc::Machine& m, int first, int count, const uint8_t* source) {
  m.outb(kDacWrite, uint8_t(first));
  for (int i = 0; i < 3 * count; ++i) m.outb(kDacData, source[i]);
}

void getPalette(pc::Machine& m, int first, int count, uint8_t* dest) {
  m.outb(kDacRead, uint8_t(first));
  for (int i = 0; i < 3 * count; ++i) dest[i] = m.inb(kDacData);
}

void stepToColour(int count, const uint8_t* source, uint8_t* dest, uint8_t r, uint8_t g,
                  uint8_t b) {
  // Each component depends only on its own source byte, so source and dest may be the same buffer.
  // Values from 0 to 63 arrive after at most 63 calls.
  for (int i = 0; i < count; ++i) {
    dest[3 * i] = step(source[3 * i], r);
    dest[3 * i + 1] = step(source[3 * i + 1], g);
    dest[3 * i + 2] = step(source[3 * i + 2], b);
  }
}

void stepToPalette(int count, const uint8_t* source, uint8_t* dest, const uint8_t* target) {
  for (int i = 0; i < 3 * count; ++i) dest[i] = step(source[i], target[i]);
}

// Returns at once when a retrace is already running; to catch the start of a new one, call
// waitDisplay first.
void waitRetrace(pc::Machine& m) {
  while (!inRetrace(m)) m.idle();
}

void waitDisplay(pc::Machine& m) {
  while (inRetrace(m)) m.idle();
}

}  // namespace runtime
