/*
 * Builds a table of copy offsets and applies it over and over, so the picture sinks further with
 * each frame. screenMelt reads the picture into RAM, has makeTable fill the table, turns it into
 * source indices with meltSources and runs meltFrameFrom between two buffers that swap roles. The
 * offsets hold only in the plane-separated layout, 16000 bytes a plane.
 */
#include "mainpart/melt.h"

#include <cstring>
#include <utility>

#include "runtime/vga_services.h"

namespace mainpart {

namespace {

constexpr int32_t kUp = -80;

int32_t load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void store32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The offset, in the plane-separated layout, from pixel x to its left
// (side 0) or right (side 1) neighbour.
int32_t sideways(uint32_t x, uint32_t side) {
  // Neighbours share a byte column one plane apart, except across a group of four: x = 4 is plane
  // 0, byte 1, its left neighbour plane 3, byte 0, hence 48000 - 1.
  if (side == 0) return x % 4 != 0 ? -16000 : 47999;
  return x % 4 != 3 ? 16000 : -47999;
}

}  // namespace

void makeTable(runtime::Runtime& rt, uint32_t tableLinear) {
  uint32_t workLinear = rt.allocOrPanic(4 * kMeltPixels, "Memoria en makeTable");
  uint8_t* work = rt.ram(workLinear, 4 * kMeltPixels);
  auto at = [work](uint32_t y, uint32_t x) { return work + 4 * (y * 320 + x); };
  for (uint32_t i = 0; i < kMeltPixels; ++i) store32(work + 4 * i, i < 320 ? 0 : kUp);
  for (uint32_t y = 1; y < 200; ++y) {
    for (uint32_t n = y - y / 3; n > 0; --n) {
      for (;;) {
        uint32_t r = rt.rng.random();
        uint32_t side = (r >> 16) & 1;
        // 1 ... 318 keeps both neighbours inside the row.
        uint32_t x1 = 1 + r % 318;
        uint32_t x2 = side ? x1 + 1 : x1 - 1;
        int32_t o1 = sideways(x1, side);
        // The neighbour must not already copy from this pixel: two pixels
        // copying each other would freeze.
        if (load32(at(y, x2)) == -o1) continue;
        store32(at(y, x1), o1);
        break;
      }
    }
    // These steps add to an entry, so they follow the sideways ones, which overwrite and are
    // compared as bare offsets. Even if all y - 1 hit one pixel, its source stays at row 0 or
    // below.
    for (uint32_t n = y - 1; n > 0; --n) {
      uint32_t x = rt.rng.random() % 320;
      store32(at(y, x), load32(at(y, x)) + kUp);
    }
  }
  uint8_t* out = rt.ram(tableLinear, 4 * kMeltPixels);
  // Screen index 321 (row 1, x = 1) is j = 80, k = 1 and goes to entry 16080.
  for (uint32_t k = 0; k < 4; ++k)
    for (uint32_t j = 0; j < 16000; ++j)
      std::memcpy(out + 4 * (k * 16000 + j), work + 4 * (4 * j + k), 4);
}

void meltFrame(const uint8_t* source, const uint8_t* table, uint8_t* dest) {
  for (uint32_t i = 0; i < kMeltPixels; ++i)
    dest[i] = source[uint32_t(int32_t(i) + load32(table + 4 * i))];
}

std::vector<uint16_t> meltSources(const uint8_t* table) {
  std::vector<uint16_t> sources(kMeltPixels);
  for (uint32_t i = 0; i < kMeltPixels; ++i)
    sources[i] = uint16_t(uint32_t(int32_t(i) + load32(table + 4 * i)));
  return sources;
}

void meltFrameFrom(const uint8_t* source, const uint16_t* sources, uint8_t* dest) {
  for (uint32_t i = 0; i < kMeltPixels; ++i) dest[i] = source[sources[i]];
}

void screenMelt(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  runtime::MemoryMark mark = rt.markMemory();
  uint32_t table = rt.allocOrPanic(4 * kMeltPixels, "Memoria 1 en DLCP");
  uint32_t a = rt.allocOrPanic(kMeltPixels, "Memoria 2 en DLCP");
  uint32_t b = rt.allocOrPanic(kMeltPixels, "Memoria 3 en DLCP");
  runtime::getPlanes(m, b, 48000, 16000);
  makeTable(rt, table);
  const std::vector<uint16_t> sources = meltSources(rt.ram(table, 4 * kMeltPixels));
  rt.playerCommand(3);
  rt.player.restartTicks();

  uint32_t drawPage = 0;
  int n = 0;
  do {
    rt.playerCommand(2);
    rt.waitFrames(1);
    rt.pollPlayer(5);
    meltFrameFrom(rt.ram(b, kMeltPixels), sources.data(), rt.ram(a, kMeltPixels));
    // The page is filled before it is shown; cycling through 0, 16000 and 32000 leaves the picture
    // at 48000 intact.
    runtime::putPlanes(m, drawPage, a, 16000);
    runtime::setStartAddress(m, uint16_t(drawPage));
    drawPage = drawPage == 32000 ? 0 : drawPage + 16000;
    ++n;
    std::swap(a, b);
  } while (n < kMeltFrames && rt.stopKey == runtime::kStopNone);
  rt.releaseMemory(mark);
  rt.pollPlayer(runtime::kCatchUpPolls);
}

}  // namespace mainpart
