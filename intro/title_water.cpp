/*
 * Runs a two-field water simulation over two still pictures and leaves the second one ready for
 * the next part. Each pixel holds a water level in its top five bits and a picture colour in its
 * low three, so palette changes alone decide how far the picture shows through. titleWater loads
 * the data and walks a list of phases; runSteps computes the next heights over the older field,
 * renders them and swaps the fields. A stop key ends the phases early, and Esc also skips the
 * closing screen set-up.
 */
#include "intro/title_water.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/intro_title_format.h"
#include "runtime/vga_services.h"

namespace intro {

namespace {

constexpr const char* kNoMemory = "Insufficient memory at ONDAS.\n";
constexpr const char* kFileError = "File error at ONDAS.\n\r";
constexpr uint32_t kPageBytes = 8000;  // 100 rows of 80 bytes a plane

// The shifts keep each part within the DAC's 6 bits: entry 255 gives 15, 31, 63, a ramp that is
// mostly blue.
void rampEntry(int i, uint8_t* rgb) {
  rgb[0] = uint8_t(i >> 4);
  rgb[1] = uint8_t(i >> 3);
  rgb[2] = uint8_t(i >> 2);
}

// Picture 1 into page 3 in the 200-row layout, colour 0 moved to 8.
void writeEndPicture(pc::Machine& m, const uint8_t* picture) {
  std::vector<uint8_t> doubled(64000);
  for (int r = 0; r < 100; ++r) {
    for (int x = 0; x < 320; ++x) {
      uint8_t v = picture[r * 320 + x];
      // For 0, v - 1 wraps to 255, bit 3 is set and the result is 8; for 1 to 7 that bit is clear
      // and v stays. The low three bits are kept, so the tiled palette shows the same colour.
      v = uint8_t(v + (uint8_t(v - 1) & 8));
      doubled[(2 * r) * 320 + x] = v;
      doubled[(2 * r + 1) * 320 + x] = v;
    }
  }
  runtime::putChunky(m, 48000, doubled.data(), 16000);
}

}  // namespace

// A field is raw machine memory, so the value is copied by memcpy and not read through an int32_t
// pointer.
int32_t heightAt(const uint8_t* field, int x, int y) {
  int32_t h;
  std::memcpy(&h, field + 4 * (y * kFieldColumns + x), 4);
  return h;
}
void setHeight(uint8_t* field, int x, int y, int32_t h) {
  std::memcpy(field + 4 * (y * kFieldColumns + x), &h, 4);
}

void buildRampPalette(uint8_t* palette) {
  for (int i = 0; i < 256; ++i) rampEntry(i, palette + 3 * i);
}

void buildBlendPalette(uint8_t* palette, const uint8_t* eight) {
  buildRampPalette(palette);
  for (int j = 0; j < 16; ++j) {
    for (int k = 1; k < 8; ++k) {
      // The weights j + 1 and 15 - j add up to 16, hence the shift by 4. Group 0 is 1/16 picture
      // colour and group 15 is all picture. Entries below 128, and the first of each group, keep
      // the ramp.
      const int i = 128 + 8 * j + k;
      uint8_t r[3];
      rampEntry(i, r);
      for (int c = 0; c < 3; ++c)
        palette[3 * i + c] = uint8_t((eight[3 * k + c] * (j + 1) + r[c] * (15 - j)) >> 4);
    }
  }
}

void buildFullPalette(uint8_t* palette, const uint8_t* eight) {
  for (int g = 0; g < 32; ++g) {
    // Only picture colour 0 still shows the water, as the ramp colour of its level; colours 1 to 7
    // look the same at every level.
    rampEntry(8 * g, palette + 24 * g);
    for (int k = 1; k < 8; ++k) std::memcpy(palette + 3 * (8 * g + k), eight + 3 * k, 3);
  }
}

void buildTiledPalette(uint8_t* palette, const uint8_t* eight) {
  for (int g = 0; g < 32; ++g) std::memcpy(palette + 24 * g, eight, 24);
}

// A bump is one lobe of cos(x / rx) * cos(y / ry), in radians: it reaches
// (pi / 2) rx to each side, and a radian is 65536 / 2pi angle units.
constexpr int kHalfPiNumerator = 31416, kHalfPiDenominator = 20000;
constexpr int kAngleUnitsPerRadian = 10430;

void dropBump(uint8_t* field, const runtime::CosTable& cos, int cx, int cy, int amplitude, int rx,
              int ry) {
  // Half widths round down: rx = 5 gives 157080 / 20000 = 7, so a bump at cx = 47 covers columns
  // 40 to 54.
  const int hx = (rx * kHalfPiNumerator) / kHalfPiDenominator;
  const int hy = (ry * kHalfPiNumerator) / kHalfPiDenominator;
  for (int y = cy - hy; y <= cy + hy; ++y) {
    // Clipping keeps the border cells untouched; the ripple reads them as neighbours. Heights
    // inside are replaced, not added to.
    if (y < 1 || y > 100) continue;
    for (int x = cx - hx; x <= cx + hx; ++x) {
      if (x < 1 || x > 80) continue;
      const uint32_t ax = uint32_t((x * kAngleUnitsPerRadian) / rx) & 0xFFFF;
      const uint32_t ay = uint32_t((y * kAngleUnitsPerRadian) / ry) & 0xFFFF;
      setHeight(field, x, y, mul30(mul30(cosOf(cos, ax), cosOf(cos, ay)), amplitude));
    }
  }
}

namespace {

// One row of the ripple on plain arrays: `out` holds the previous heights
// and takes the next. Wrapping sums: heights that grow without damping
// never overflow into undefined behaviour.
template <bool kDamped>
void rippleRow(const int32_t* above, const int32_t* here, const int32_t* below, int32_t* out) {
  for (int x = 1; x <= 80; ++x) {
    const uint32_t s =
        uint32_t(here[x + 1]) + uint32_t(here[x - 1]) + uint32_t(above[x]) + uint32_t(below[x]);
    // Next height is half the sum of the four neighbours minus the height two steps back: a sum of
    // 40 and an old height of 6 give 20 - 6 = 14.
    int32_t t = int32_t(uint32_t(int32_t(s) >> 1) - uint32_t(out[x]));
    // The shift rounds down, so heights from 0 to 255 lose nothing, while -71 has -1 taken away
    // and becomes -70.
    if constexpr (kDamped) t = int32_t(uint32_t(t) - uint32_t(t >> 8));
    out[x] = t;
  }
}

}  // namespace

void rippleStep(const uint8_t* current, uint8_t* previous, bool damped) {
  // The fields are bytes of the machine's RAM: rows go through local
  // copies, so the loop works on plain arrays and vectorises.
  constexpr size_t kRowBytes = 4 * kFieldColumns;
  int32_t rows[3][kFieldColumns], out[kFieldColumns];
  std::memcpy(rows[0], current, kRowBytes);
  std::memcpy(rows[1], current + kRowBytes, kRowBytes);
  for (int y = 1; y <= 100; ++y) {
    // Three row buffers rotate: row y + 1 goes into the slot of row y - 2, which is no longer
    // needed, so each row of the current field is copied once.
    const int32_t* above = rows[(y - 1) % 3];
    const int32_t* here = rows[y % 3];
    int32_t* below = rows[(y + 1) % 3];
    std::memcpy(below, current + (y + 1) * kRowBytes, kRowBytes);
    uint8_t* target = previous + y * kRowBytes;
    std::memcpy(out, target, kRowBytes);
    if (damped)
      rippleRow<true>(above, here, below, out);
    else
      rippleRow<false>(above, here, below, out);
    // Only columns 1 to 80 go back. The border keeps the zeros it was given at the start and acts
    // as a fixed edge.
    std::memcpy(target + 4, out + 1, 4 * 80);
  }
}

void renderHeights(pc::Machine& m, const uint8_t* field, uint32_t page, bool allPlanes, int parity,
                   WrittenLevels* written) {
  // Planes 0 and 2 hold the even pixel columns, 1 and 3 the odd ones. With parity flipping each
  // step, a page is fully refreshed every two steps.
  const uint8_t mask = allPlanes ? 0x0F : parity == 0 ? 0x05 : 0x0A;
  runtime::writeGraphics(m, 0x08, 0xF8);  // the picture's three bits come from the latches
  runtime::writeSequencer(m, 0x02, mask);
  const uint32_t base = runtime::kVideoBase + page * kPageBytes;
  const uint32_t planes = (mask & 1 ? 0xFFu : 0) | (mask & 2 ? 0xFF00u : 0) |
                          (mask & 4 ? 0xFF0000u : 0) | (mask & 8 ? 0xFF000000u : 0);
  uint32_t* levels = written ? written->cells.data() + page * kPageBytes : nullptr;
  // The cells to draw, gathered first without a branch per cell (in a
  // running water about half the levels stand), then drawn in order.
  uint16_t cells[kPageBytes];
  uint8_t cellLevels[kPageBytes];
  uint32_t count = 0;
  for (int y = 1; y <= 100; ++y) {
    const uint8_t* row = field + 4 * (y * kFieldColumns + 1);
    for (uint32_t x = 0; x < 80; ++x) {
      int32_t h;
      std::memcpy(&h, row + 4 * x, 4);
      const uint8_t level = waterLevel(h);
      const uint32_t cell = uint32_t(y - 1) * 80 + x;
      bool draw = true;
      if (levels) {
        // One byte per plane records the level last written. With planes 0x00FF00FF, a cell at
        // 0x80808080 and a new level 0x88, want is 0x80888088. This holds only while nothing else
        // changes the top five bits in video memory.
        const uint32_t want = (levels[cell] & ~planes) | (level * 0x01010101u & planes);
        // The last cell is always drawn: it leaves the latches where a full
        // render leaves them.
        draw = want != levels[cell] || cell == kPageBytes - 1;
        levels[cell] = want;
      }
      // The entry is stored every time, but count moves on only for a cell to be drawn, so a
      // skipped one is overwritten by the next.
      cells[count] = uint16_t(cell);
      cellLevels[count] = level;
      count += draw;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The read must come right before the write to the same address: it latches all four planes,
    // and each plane gets its own picture bits back.
    m.read8(base + cells[i]);  // loads the latches
    m.write8(base + cells[i], cellLevels[i]);
  }
  // Restores the full bit mask and all planes, so later video writes are not cut down to the water
  // bits.
  runtime::writeGraphics(m, 0x08, 0xFF);
  runtime::writeSequencer(m, 0x02, 0x0F);
}

uint8_t* WaterRun::field(uint32_t linear) { return part.rt.ram(linear, kFieldBytes); }

void WaterRun::palette(uint32_t offset) {
  runtime::setPalette(part.rt.machine, 0, 256, block + offset);
}

// Returns true when a stop key ended the run, false when target was reached. The target counts
// from the last reset of step, not from this call, and is tested before the key.
bool WaterRun::runSteps(int target, bool damped) {
  runtime::Runtime& rt = part.rt;
  for (;;) {
    if (step >= target) return false;
    if (rt.stopKey != runtime::kStopNone) return true;
    for (int i = 0; i < 6; ++i) rt.playerCommand(2);
    rt.waitFrames(4);
    ++step;
    rt.playerCommand(2);
    rt.playerCommand(2);
    rippleStep(field(current), field(previous), damped);
    rt.playerCommand(2);
    rt.playerCommand(2);
    if (pageDrawn != pageShown) {
      // A new page gets every plane at once before it is shown.
      renderHeights(rt.machine, field(previous), pageDrawn, true, parity, &written);
      runtime::setStartAddress(rt.machine, uint16_t(pageDrawn * kPageBytes));
      pageShown = pageDrawn;
    } else {
      renderHeights(rt.machine, field(previous), pageDrawn, false, parity, &written);
    }
    // The field just computed becomes current, and the older one will be overwritten by the next
    // step.
    std::swap(current, previous);
    parity = 1 - parity;
  }
}

void titleWater(IntroPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  const runtime::MemoryMark mark = rt.markMemory();
  const uint32_t blockLinear = rt.allocOrPanic(kWaterBlock, kNoMemory);
  uint8_t* block = rt.ram(blockLinear, kWaterBlock);
  uint8_t* eight = block + kEightColours;
  for (int k = 0; k < 2; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "presen%02X", k);
    const uint32_t picture = blockLinear + (k == 0 ? kPicture0 : kPicture1);
    if (rt.loadFile(std::string(name) + ".pix", picture, formats::kIntroTitleBytes) == 0)
      rt.panic(kFileError);
    if (rt.loadFile(std::string(name) + ".pal", blockLinear + kEightColours,
                    formats::kIntroTitleColourBytes) == 0)
      rt.panic(kFileError);
    // Both pictures load their colours into the same place, so these palettes must be built before
    // the next pass replaces them.
    buildBlendPalette(block + (k == 0 ? kBlendPalette0 : kBlendPalette1), eight);
    buildFullPalette(block + (k == 0 ? kFullPalette0 : kFullPalette1), eight);
  }
  // The colours still loaded are those of picture 1, the one shown at the end.
  buildTiledPalette(block + kTiledPalette, eight);
  const uint32_t fieldA = rt.allocOrPanic(kFieldBytes, kNoMemory);
  const uint32_t fieldB = rt.allocOrPanic(kFieldBytes, kNoMemory);
  std::memset(rt.ram(fieldA, kFieldBytes), 0, kFieldBytes);
  std::memset(rt.ram(fieldB, kFieldBytes), 0, kFieldBytes);

  runtime::clearVideo(m, 0, 65536);
  runtime::setCellHeight(m, 3);
  buildRampPalette(block + kRampPalette);
  runtime::setPalette(m, 0, 256, block + kRampPalette);
  // The first colour of each group of eight, which is the only one the fade has to change under
  // the full palette.
  std::array<uint8_t, 96> groups{};
  for (int g = 0; g < 32; ++g) std::memcpy(&groups[3 * g], block + kRampPalette + 24 * g, 3);

  // Only the picture's three bits; the water's five stay 0.
  std::vector<uint8_t> low(32000);
  for (int k = 0; k < 2; ++k) {
    const uint8_t* picture = block + (k == 0 ? kPicture0 : kPicture1);
    for (int i = 0; i < 32000; ++i) low[i] = picture[i] & 0x07;
    runtime::putChunky(m, uint32_t(k) * kPageBytes, low.data(), kPageBytes);
  }

  WaterRun water{part, block, fieldA, fieldB, fieldB, fieldA};
  dropBump(water.field(water.current), rt.cosTable, 47, 11, -71, 5, 7);
  rt.playerCommand(3);  // the intro music starts
  rt.player.restartTicks();

  struct Phase {
    int target;
    uint32_t palette;
    uint32_t page;
    bool damped;
  };
  // Targets are cumulative: 75 steps, then 35 more. The list after it starts again from step 0.
  const Phase calm[] = {{75, kRampPalette, 0, true}, {110, kBlendPalette0, 0, true}};
  const Phase free[] = {
      {94, kBlendPalette0, 0, false},  {256, kFullPalette0, 0, false},
      {352, kBlendPalette0, 0, false}, {448, kBlendPalette1, 1, false},
      {528, kFullPalette1, 1, false},
  };
  bool stopped = false;
  for (const Phase& p : calm) {
    if (p.palette != kRampPalette) water.palette(p.palette);
    if ((stopped = water.runSteps(p.target, p.damped))) break;
  }
  if (!stopped) {
    rt.playerCommand(2);
    // Counted from step 0, the calm phases swap the fields 110 times, an even number, so fieldB
    // has the role it began with. An odd target would change which field gets these bumps.
    dropBump(water.field(fieldB), rt.cosTable, 17, 35, 37, 3, 6);
    rt.playerCommand(2);
    dropBump(water.field(fieldB), rt.cosTable, 67, 80, -70, 4, 7);
    water.step = 0;
    for (const Phase& p : free) {
      water.palette(p.palette);
      water.pageDrawn = p.page;
      if ((stopped = water.runSteps(p.target, p.damped))) break;
    }
  }
  if (!stopped) {
    // The water fades to black frame by frame while the picture stays.
    water.palette(kFullPalette1);
    std::function<void()> saved = rt.timer.frameHook;
    rt.timer.frameHook = [&rt, &groups] {
      runtime::stepToColour(32, groups.data(), groups.data(), 0, 0, 0);
      for (int g = 0; g < 32; ++g) rt.timer.queuePalette(&groups[3 * g], 8 * g, 1);
    };
    stopped = water.runSteps(544, false);
    // The hook refers to local variables, so it must be taken out before this function returns.
    rt.timer.frameHook = saved;
  }
  // Tests the key itself, since Esc may arrive during the last step, after runSteps made its final
  // check.
  if (rt.stopKey == runtime::kStopEsc) {
    rt.releaseMemory(mark);
    return;
  }
  if (!stopped) {
    rt.playerCommand(2);
    // Page 3 lies clear of pages 0 and 1, so the picture is built out of sight before the start
    // address and palette are queued.
    writeEndPicture(m, block + kPicture1);
    rt.playerCommand(2);
    rt.waitFrames(0);
    rt.waitFrames(1);
    rt.timer.queueStartAddress(48000);
    rt.timer.queuePalette(block + kTiledPalette, 0, 256);
    rt.playerCommand(2);
  }
  rt.waitFrames(0);
  rt.waitFrames(1);
  // The end picture has 200 rows where the water pages have 100, so the cell height changes only
  // after the queued switch and the waits.
  runtime::setCellHeight(m, 1);
  rt.playerCommand(2);
  rt.releaseMemory(mark);
}

}  // namespace intro
