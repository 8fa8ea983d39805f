// The VGA operations the effects share: BIOS modes, chained and unchained
// 320x200, clears, fills and latch copies of video memory, pictures moved
// between main memory and the planes, the DAC, fades, retrace waits and a
// few CRTC settings. Video offsets are relative to videoBase (A0000h);
// pictures in main memory are linear addresses in RAM; palettes are host
// buffers of RGB triples (6-bit components).
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace runtime {

constexpr uint32_t kVideoBase = 0xA0000;
constexpr uint32_t kPageSize = 16000;    // one unchained 320x200 page, bytes per plane
constexpr uint32_t kPlaneBlock = 16000;  // stride of a plane-separated picture

void setVideoMode(pc::Machine& m, uint8_t mode);
uint8_t getVideoMode(pc::Machine& m);
void setUnchained(pc::Machine& m);
void unchain(pc::Machine& m);
void rechain(pc::Machine& m);
void setPlanar16(pc::Machine& m);

void clearVideo(pc::Machine& m, uint32_t offset, uint32_t bytes);
void fillVideo(pc::Machine& m, uint32_t offset, uint32_t bytes, uint8_t colour);
// Latch copy, four pixels a byte; leaves the bit mask at 00h.
void copyVideo(pc::Machine& m, uint32_t dest, uint32_t source, uint32_t bytes);
// Plane-separated picture (four blocks of 16000 bytes) to and from the planes.
void putPlanes(pc::Machine& m, uint32_t dest, uint32_t sourceLinear, uint32_t bytesPerPlane);
void getPlanes(pc::Machine& m, uint32_t destLinear, uint32_t source, uint32_t bytesPerPlane);
// Chunky picture spread over the planes: plane p byte k = source[4k + p].
void putChunky(pc::Machine& m, uint32_t dest, uint32_t sourceLinear, uint32_t bytesPerPlane);
void putChunky(pc::Machine& m, uint32_t dest, const uint8_t* source, uint32_t bytesPerPlane);

void setStartAddress(pc::Machine& m, uint16_t address);
void setCellHeight(pc::Machine& m, uint8_t n);
void setSplitLine(pc::Machine& m, uint16_t line);

void blackPalette(pc::Machine& m);
void setPalette(pc::Machine& m, int first, int count, const uint8_t* source);
void getPalette(pc::Machine& m, int first, int count, uint8_t* dest);
// One unit toward the target for every component of `count` entries.
void stepToColour(int count, const uint8_t* source, uint8_t* dest, uint8_t r, uint8_t g, uint8_t b);
void stepToPalette(int count, const uint8_t* source, uint8_t* dest, const uint8_t* target);

void waitRetrace(pc::Machine& m);
void waitDisplay(pc::Machine& m);

// Register helpers (index port, then data port).
void writeSequencer(pc::Machine& m, uint8_t index, uint8_t value);
void writeGraphics(pc::Machine& m, uint8_t index, uint8_t value);
void writeCrtc(pc::Machine& m, uint8_t index, uint8_t value);
uint8_t readCrtc(pc::Machine& m, uint8_t index);
bool inRetrace(pc::Machine& m);  // input status 3DAh bit 3

}  // namespace runtime
