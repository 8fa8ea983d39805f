// The waves' set-up and run over the column buffer.
#include "mainpart/waves.h"

#include <cstring>
#include <vector>

#include "formats/palette_format.h"
#include "runtime/vga_services.h"

namespace mainpart {

namespace {

// Draws concentric waves in the lower 64 rows of a picture. wavesSetUp loads the tables and lays
// picture and map out by screen column, so that each column can later be drawn from one run of 128
// bytes. wavesRun needs those buffers, so it must follow the set-up, and it releases them through
// the mark the set-up took. For each frame it restores the rows above the band, picks and scales
// one row of heights, and draws the band in host memory between a read and a write of the page.
void loadOrPanic(runtime::Runtime& rt, const char* name, uint32_t dest, uint32_t bytes,
                 const char* message) {
  if (rt.loadFile(name, dest, bytes) != bytes) rt.panic(message);
}

// K(a): the squared cosine in 2.30.
int64_t squaredCos(const runtime::CosTable& cos, uint16_t angle) {
  // The product of two 2.30 values has 60 fraction bits, hence the 64-bit type; the shift brings
  // it back to 2.30.
  int64_t c = runtime::cosOf(cos, angle);
  return (c * c) >> 30;
}

// Reads the page into host memory plane by plane, draws the band and writes
// it back with every bit of every byte (map mask one plane, bit mask FFh).
void drawBandOnPage(pc::Machine& m, uint32_t page, const uint8_t* columns, const uint8_t* heights,
                    std::vector<uint8_t>& planes) {
  runtime::writeGraphics(m, 5, 0x00);  // read mode 0, write mode 0
  runtime::writeGraphics(m, 1, 0x00);  // no set/reset
  runtime::writeGraphics(m, 3, 0x00);  // no rotation, no logic
  for (uint8_t p = 0; p < 4; ++p) {
    runtime::writeGraphics(m, 4, p);
    m.readBlock(runtime::kVideoBase + page, planes.data() + p * runtime::kPlaneBlock,
                runtime::kPageSize);
  }
  drawWaveBand(columns, heights, planes.data());
  runtime::writeGraphics(m, 8, 0xFF);
  for (uint8_t p = 0; p < 4; ++p) {
    runtime::writeSequencer(m, 2, uint8_t(1 << p));
    m.writeBlock(runtime::kVideoBase + page, planes.data() + p * runtime::kPlaneBlock,
                 runtime::kPageSize);
  }
  // The loop ends with plane 3 alone enabled; later video writes need all four.
  runtime::writeSequencer(m, 2, 0x0F);
}

}  // namespace

void buildWaveColumns(const uint8_t* picture, const uint8_t* map, uint8_t* columns) {
  for (int i = 0; i < 64; ++i)
    for (int x = 0; x < 320; ++x)
      columns[x * 128 + 126 - 2 * i] = picture[(kWavesBandTop + i) * 320 + x];
  // Sample pair m counts from the band's bottom row, n from the screen's
  // left edge: the map's row and column count from the middle outward.
  for (int m = 0; m < 32; ++m)
    for (int n = 0; n < 160; ++n) {
      // Both indices run backwards: m = 0, n = 0 takes the quarter's last entry, m = 31, n = 159
      // its first.
      uint8_t v = map[formats::wavesMapIndex(formats::kWavesMapRows - 1 - uint32_t(m),
                                             formats::kWavesMapColumns - 1 - uint32_t(n))];
      // One entry serves four samples: m and 63 - m in columns n and 319 - n. For m = 31 the
      // offsets are 63 and 65, the neighbouring samples 31 and 32.
      columns[n * 128 + 2 * m + 1] = v;
      columns[n * 128 + 127 - 2 * m] = v;
      columns[(319 - n) * 128 + 2 * m + 1] = v;
      columns[(319 - n) * 128 + 127 - 2 * m] = v;
    }
}

void scaleWaveHeights(const runtime::CosTable& cos, const uint8_t* row, uint16_t angle,
                      uint8_t* out) {
  const int64_t k = squaredCos(cos, angle);
  constexpr int64_t rest = formats::kWavesRestLevel;
  // The shift rounds down, so 98 at K = 1/2 gives -1 and then 99. With K from 0 to 1 the result
  // stays between the rest level and the table's value and fits a byte.
  for (uint32_t i = 0; i < formats::kWavesRings; ++i)
    out[i] = uint8_t((((int64_t(row[i]) - rest) * k) >> 30) + rest);
}

void drawWaveBand(const uint8_t* columns, const uint8_t* heights, uint8_t* planes) {
  for (int x = 0; x < 320; ++x) {
    // Row 199 of the column; a fill runs upward from `at`.
    uint8_t* at = planes + (x & 3) * runtime::kPlaneBlock + (x >> 2) + 199 * 80;
    const uint8_t* samples = columns + x * 128;
    // Budget plus rows filled grows by one a sample from 101, so at most
    // 165 rows are filled and row 0 is never passed.
    uint8_t budget = 101;
    for (int j = 0; j < 64; ++j) {
      const uint8_t colour = samples[2 * j];
      const uint8_t h = heights[samples[2 * j + 1] & 127];
      // Samples run from front to back, and a lower height reaches further up. At height 97 the
      // first sample fills 101 - 97 = 4 rows and leaves 98; the next three at 100 are hidden while
      // the budget climbs back to 101, and the fifth fills one row.
      if (budget > h) {
        for (int k = budget - h; k > 0; --k, at -= 80) *at = colour;
        budget = uint8_t(h + 1);
      } else {
        budget = uint8_t(budget + 1);
      }
    }
  }
}

void wavesSetUp(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  MainPart::WavesData& w = part.waves;
  // Taken before the first allocation, so that releasing it frees every buffer below.
  w.mark = rt.markMemory();
  rt.pollPlayer(2);
  rt.timer.stopFrameTimer();
  rt.pollPlayer(1);
  rt.playerCommand(0);

  // The 128 bytes past the table hold the scaled row while the waves calm down.
  w.heights = rt.allocOrPanic(kWavesHeightBytes + 128, "Memoria 1 en WAV");
  w.amplitude = rt.allocOrPanic(128, "Memoria 1.5 en WAV");
  w.columns = rt.allocOrPanic(kWavesColumnBytes, "Memoria 2 en WAV");
  w.map = rt.allocOrPanic(20480, "Memoria 3 en WAV");
  w.palette = rt.allocOrPanic(768, "Memoria 4 en WAV");
  w.picture = rt.allocOrPanic(kWavesPictureBytes, "Memoria 5 en WAV");

  loadOrPanic(rt, "wavhs.dat", w.heights, kWavesHeightBytes, "File 1 en WAV");
  loadOrPanic(rt, "wavtex.pix", w.picture, kWavesPictureBytes, "File 2 en WAV");
  loadOrPanic(rt, "wavmap.dat", w.map, kWavesMapBytes, "File 3 en WAV");
  buildWaveColumns(rt.ram(w.picture, kWavesPictureBytes), rt.ram(w.map, kWavesMapBytes),
                   rt.ram(w.columns, kWavesColumnBytes));
  loadOrPanic(rt, "wavtex.pal", w.palette, formats::kPaletteBytes, "File 4 en WAV");

  // The music plays unaided meanwhile; the machine sleeps until something
  // happens.
  while (rt.stopKey == runtime::kStopNone && rt.player.playerMark(kWavesStartMark) == 0)
    rt.machine.idle();

  rt.playerCommand(1);
  rt.pollPlayer(3);
  rt.timer.startFrameTimer(0);
  rt.pollPlayer(4);
}

void wavesRun(MainPart& part) {
  runtime::Runtime& rt = part.rt;
  pc::Machine& m = rt.machine;
  MainPart::WavesData& w = part.waves;
  rt.pollPlayer(runtime::kCatchUpPolls);

  // The previous picture accelerates up and away.
  for (uint32_t e = 0; e < 1200; e += e / 24 + 1) {
    // e stays below 1200, so the start row ends at 399 at most and the address, 31920, fits 16
    // bits.
    runtime::setStartAddress(m, uint16_t((e / 3) * 80));
    rt.pollPlayer(2);
    rt.waitFrames(1);
    // A key only cuts the scroll short; the new picture and palette are still put up.
    if (rt.stopKey != runtime::kStopNone) break;
  }

  runtime::blackPalette(m);
  rt.pollPlayer(1);
  rt.waitFrames(1);
  rt.pollPlayer(1);
  runtime::clearVideo(m, 0, 65536);
  rt.pollPlayer(1);

  const uint8_t* palette = rt.ram(w.palette, 768);
  runtime::setPalette(m, 0, 256, palette);
  // The fade steps on from this copy, so it must match the colours on display.
  std::memcpy(part.palette.data(), palette, 768);
  runtime::writeCrtc(m, 0x09, uint8_t(runtime::readCrtc(m, 0x09) | 0x01));  // 200 rows again
  rt.pollPlayer(2);

  // Offset 48000 lies beyond the three pages at 0, 16000 and 32000, so the picture stays intact as
  // the source of the copies.
  runtime::putChunky(m, 48000, w.picture, 16000);
  runtime::setStartAddress(m, 0);
  auto saved = rt.timer.frameHook;
  rt.timer.drawPage = 0;
  rt.waitFrames(0);
  rt.pollPlayer(1);

  int fade = 0;
  bool stopped = false;
  // The picture rises from below.
  int v = 400;
  rt.waitFrames(1);
  do {
    // The start row runs from 400 towards 600, where the picture begins, in shrinking steps: v =
    // 400, 383, 366 gives rows 400, 408, 417.
    runtime::setStartAddress(m, uint16_t((400 + (400 - v) / 2) * 80));
    rt.pollPlayer(1);
    rt.waitFrames(1);
    if (rt.stopKey != runtime::kStopNone) {
      stopped = true;
      break;
    }
    v = ((v - 1) * 24) / 25;
  } while (v > 0);

  if (!stopped) {
    rt.timer.drawPage = 0;
    runtime::copyVideo(m, 0, 48000, 16000);
    uint32_t phase = 0, total = 0;
    // Negative while the waves grow and run; from 0 on it is the angle of the decay, which ends at
    // a quarter turn, 0x4000, where K is 0.
    int32_t d = -1;
    rt.waitFrames(0);
    const uint8_t* heights = rt.ram(w.heights, kWavesHeightBytes + 128);
    uint8_t* amplitude = rt.ram(w.amplitude, 128);
    uint8_t* scaled = rt.ram(w.heights + kWavesHeightBytes, 128);
    const uint8_t* columns = rt.ram(w.columns, kWavesColumnBytes);
    std::vector<uint8_t> planes(4 * runtime::kPlaneBlock);
    auto fadeHook = [&] {
      if (fade >= 64) return;
      runtime::stepToColour(256, part.palette.data(), part.palette.data(), 63, 63, 63);
      rt.timer.queuePalette(part.palette.data(), 0, 256);
      fade += 1;
    };
    while (d < 0x4000 && rt.stopKey == runtime::kStopNone) {
      rt.pollPlayer(4);
      uint32_t n = rt.timer.flipPage(0, runtime::kPageSize, 1);
      total += n;
      // 10880 bytes a plane are the 136 rows above the band. This must precede the drawing, as it
      // wipes crests left there by an earlier frame.
      runtime::copyVideo(m, rt.timer.drawPage, 48000, 10880);
      const uint8_t* row = heights + phase * 128;
      const uint8_t* h = row;
      if (d < 0 && total < 70) {
        // The angle falls from near three quarters of a turn (48510 at total 0) to near a half
        // (32571 at 69), so K grows from about 0 to about 1.
        scaleWaveHeights(rt.cosTable, row, uint16_t((210 - total) * 3 * 77), amplitude);
        h = amplitude;
      } else if (d >= 0) {
        scaleWaveHeights(rt.cosTable, row, uint16_t(d), scaled);
        h = scaled;
      }
      drawBandOnPage(m, rt.timer.drawPage, columns, h, planes);
      if (d < 0 && total >= 210) {
        // Angle 0 means K = 1, so the decay starts from the unscaled heights without a jump.
        d = 0;
      } else if (d >= 0) {
        d += int32_t(n * 64);
        // 0x3000 is 192 steps of 64, three quarters of the way through the decay.
        if (d > 0x3000) {
          fade = 0;
          rt.timer.frameHook = fadeHook;
        }
      }
      phase = (phase + n) % 64;
    }
    // Without a key the loop ends only at d of 0x4000 or more, so the hook that advances fade is
    // already in place and this wait can finish.
    if (rt.stopKey == runtime::kStopNone)
      while (fade < 64) {
        rt.pollPlayer(1);
        if (fade < 64) m.idle();
      }
  }

  // fadeHook refers to locals of this function, so it must not stay installed after the return.
  rt.timer.frameHook = saved;
  std::memset(part.palette.data(), 63, 768);
  runtime::setPalette(m, 0, 256, part.palette.data());
  rt.releaseMemory(w.mark);
}

}  // namespace mainpart
