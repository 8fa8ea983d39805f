// The landscape's frame renderer over the packed maps against the plain
// column renderer: the same columns, and the same video memory as drawing
// every column byte by byte, for maps, cameras and modes where the fast
// code takes other turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "mainpart/landscape.h"
#include "pc/machine.h"
#include "pc/vga/vga.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

// Scrambles the bits of v by shifts and odd multipliers. Each step can be undone, so different
// inputs give different results, and the same input gives the same result in every run. Zero stays
// zero.
uint32_t mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  return v ^ v >> 16;
}

// kHills and kSkyColoured share one height formula and differ only in their colours.
enum class Ground { kFlat, kWall, kRandom, kHills, kSkyColoured };

// A map and its projection; colours follow the cell so that a wrong cell
// shows.
struct Maps {
  // Cell i lies at x = i % 1024, y = i / 1024, the row order in which renderColumn indexes both
  // maps.
  explicit Maps(Ground ground) : heights(kLandMapBytes), colours(kLandMapBytes) {
    for (uint32_t i = 0; i < kLandMapBytes; ++i) {
      const uint32_t x = i % 1024, y = i / 1024, r = mix(i);
      switch (ground) {
        case Ground::kFlat:
          heights[i] = 0;
          break;
        case Ground::kWall:
          heights[i] = 200;
          break;
        case Ground::kRandom:
          heights[i] = uint8_t(r);
          break;
        case Ground::kHills:
        case Ground::kSkyColoured:
          // The parts add up to at most 63 + 80 + 3 = 146, so the byte cannot overflow. At x = 16,
          // y = 0 they give 48 + 20 + r % 4, that is 68 ... 71.
          heights[i] = uint8_t((x * 7 + y * 3) % 64 + (x / 16 + y / 32) % 5 * 20 + r % 4);
          break;
      }
      // Heights use the low bits of r and colours bits 8 to 15, so on random ground the colour
      // does not simply repeat the height. About a third of the sky-coloured map is drawn in a
      // colour that cannot be told from undrawn sky.
      colours[i] = ground == Ground::kSkyColoured && r % 3 == 0 ? kLandSky : uint8_t(r >> 8);
    }
    projection.resize(kProjectionRows * 256);
    buildProjection(projection.data());
    runtime::buildCosTable(cos);
  }
  // The view only points into the three vectors, so the Maps object has to outlive it; the tests
  // declare maps before the drawing for that reason.
  LandView view() const { return {heights.data(), colours.data(), projection.data()}; }
  std::vector<uint8_t> heights, colours, projection;
  runtime::CosTable cos{};
};

// Should the fastest code be the portable one, the loops below just check it twice.
const ColumnCode kCodes[] = {ColumnCode::kPortable, kFastestColumnCode};

TEST(LandscapeRender, PackedColumnIsThePlainColumnInBothCodes) {
  struct Case {
    const char* what;
    Ground ground;
    int32_t offset;
  };
  const Case cases[] = {
      {"flat ground far below: the haze shows", Ground::kFlat, 100},
      {"a wall in front fills the column at once", Ground::kWall, 55},
      {"random heights: many short and long rises", Ground::kRandom, 0},
      {"hills seen from low down", Ground::kHills, 0},
      {"hills seen from high up", Ground::kHills, 170},
      {"offsets beyond the row are held to it", Ground::kHills, 300},
      {"negative offsets are held to row 0", Ground::kRandom, -300},
      {"a small negative offset", Ground::kHills, -10},
      {"the last offset that moves the rows", Ground::kRandom, 256},
      {"the first offset that moves them down", Ground::kRandom, -256},
      {"an offset one short of the end", Ground::kRandom, 255},
      {"ground of the sky's colour", Ground::kSkyColoured, 40},
  };
  for (const Case& c : cases) {
    const Maps maps(c.ground);
    LandDrawing drawing(maps.view());
    std::vector<uint8_t> column(LandDrawing::kColumnBytes);
    for (int ray = 0; ray < 48; ++ray) {
      // Every direction, positions next to the map's wrap, every h0.
      const int32_t phi = ray * 1367;
      // An angle of 65536 is a full turn, and the cast wraps both sums into it: for ray 0, phi -
      // 8192 becomes 57344. The last ray has phi = 64249, so the 48 rays go round once.
      const int32_t dx = runtime::cosOf(maps.cos, uint16_t(phi + 8192)) >> 8;
      const int32_t dy = runtime::cosOf(maps.cos, uint16_t(phi - 8192)) >> 8;
      // The cell's column is the top ten bits of x. Setting the top eight puts every third ray at
      // column 1020 or beyond, at most four cells before the wrap to 0.
      const uint32_t x = mix(uint32_t(ray)) | (ray % 3 == 0 ? 0xFF000000u : 0u);
      const uint32_t y = mix(uint32_t(ray) + 99);
      // 23 and 56 have no common factor, so the 48 rays take 48 different values within 0 ... 55,
      // the range the horizon is clamped to.
      const int h0 = ray * 23 % 56;
      uint8_t rows[200];
      // renderColumn stores only ground and haze, so its rows need the sky beforehand. The packed
      // column starts from stale bytes instead and has to supply the sky itself.
      std::fill(rows, rows + 200, kLandSky);
      renderColumn(maps.view(), x, y, dx, dy, h0, c.offset, rows);
      // Counts the sky rows above the topmost byte of another colour, 200 if there is none. Ground
      // in the sky's colour is counted too, so the packed column may report more lines than 200 -
      // sky, but never fewer: renderLandscape skips the rows above that count.
      const int sky =
          int(std::find_if(rows, rows + 200, [](uint8_t b) { return b != kLandSky; }) - rows);
      for (ColumnCode code : kCodes) {
        std::fill(column.begin(), column.end(), uint8_t(0xEE));  // stale bytes of another column
        const int drawn =
            drawPackedColumn(drawing, x, y, dx, dy, h0, c.offset, column.data(), code);
        // The packed column runs bottom-up: byte 0 is row 199, byte 199 is row 0.
        for (int r = 0; r < 200; ++r)
          ASSERT_EQ(column[size_t(199 - r)], rows[r])
              << c.what << ", ray " << ray << ", row " << r << ", code " << int(code);
        // Whatever lies above the lines drawn is sky.
        EXPECT_GE(drawn, 200 - sky) << c.what << ", ray " << ray;
      }
    }
  }
}

// One drawing through a flight whose height offset goes up, down and back:
// each column is drawn with the offset of its own frame.
TEST(LandscapeRender, PackedColumnFollowsTheHeightOffsetBackAndForth) {
  const Maps maps(Ground::kRandom);
  // One drawing serves all offsets and both codes, so anything kept in it from an earlier offset
  // would show as a wrong column.
  LandDrawing drawing(maps.view());
  std::vector<uint8_t> column(LandDrawing::kColumnBytes);
  // Includes jumps between the two clamped ends, returns to 17 after other offsets, and 120 twice
  // running, where nothing changes.
  const int32_t offsets[] = {0, 17, 300, 17, -300, -1, 256, 0, 120, 120, -256, 17};
  int ray = 0;
  for (int32_t offset : offsets) {
    for (int k = 0; k < 4; ++k, ++ray) {
      const int32_t phi = ray * 4111;
      const int32_t dx = runtime::cosOf(maps.cos, uint16_t(phi + 8192)) >> 8;
      const int32_t dy = runtime::cosOf(maps.cos, uint16_t(phi - 8192)) >> 8;
      const uint32_t x = mix(uint32_t(ray) + 7), y = mix(uint32_t(ray) + 1234);
      const int h0 = ray * 13 % 56;
      uint8_t rows[200];
      std::fill(rows, rows + 200, kLandSky);
      renderColumn(maps.view(), x, y, dx, dy, h0, offset, rows);
      for (ColumnCode code : kCodes) {
        drawPackedColumn(drawing, x, y, dx, dy, h0, offset, column.data(), code);
        for (int r = 0; r < 200; ++r)
          ASSERT_EQ(column[size_t(199 - r)], rows[r])
              << "offset " << offset << ", ray " << ray << ", row " << r << ", code " << int(code);
      }
    }
  }
}

TEST(LandscapeRender, ColumnsToRowsTurnsTheColumnsOverInBothCodes) {
  std::vector<uint8_t> columns(80 * LandDrawing::kColumnBytes);
  for (size_t i = 0; i < columns.size(); ++i) columns[i] = uint8_t(mix(uint32_t(i)));
  // The values lie around multiples of 16 from either end: 184 leaves 16 rows, 185 leaves 15. With
  // 200 no row is left and nothing is compared; renderLandscape makes that call when no column
  // drew anything.
  for (int first : {0, 1, 15, 16, 17, 100, 184, 185, 199, 200}) {
    for (ColumnCode code : kCodes) {
      // A fresh page for each code, so that one code's output cannot pass for the other's.
      std::vector<uint8_t> page(runtime::kPageSize, 0xEE);
      columnsToRows(columns.data(), first, page.data(), code);
      for (int r = first; r < 200; ++r)
        for (int k = 0; k < 80; ++k)
          ASSERT_EQ(page[size_t(r * 80 + k)],
                    columns[size_t(k * LandDrawing::kColumnBytes + 199 - r)])
              << "first " << first << ", row " << r << ", column " << k << ", code " << int(code);
    }
  }
}

// The tiles of 4 x 16 cells: neighbours inside a tile are next to each
// other, a tile's 64 bytes are one block, the tiles go in rows; every map
// cell lands in exactly one place, and the drawing's maps hold the views'.
TEST(LandscapeRender, TiledMapsHoldEveryCellOnce) {
  struct Case {
    uint32_t cx, cy, index;
  };
  // A row of 256 tiles takes 256 x 64 = 1 << 14 bytes. Cell 5, 17 is in tile 1 of tile row 1, at
  // column 1 of the tile's row 1: 0x4000 + 64 + 4 + 1 = 0x4045.
  const Case cases[] = {
      {0, 0, 0},
      {3, 0, 3},
      {4, 0, 64},
      {0, 1, 4},
      {3, 15, 63},
      {0, 16, 1 << 14},
      {1023, 0, 0x3FC3},
      {5, 17, 0x4045},
      {1023, 15, 0x3FFF},
      {0, 1023, 0xFC03C},
      {1023, 1023, 0xFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(landTileIndex(c.cx, c.cy), c.index) << "cell " << c.cx << ", " << c.cy;

  const Maps maps(Ground::kRandom);
  const LandDrawing drawing(maps.view());
  std::vector<bool> seen(kLandMapBytes);
  for (uint32_t cy = 0; cy < 1024; ++cy)
    for (uint32_t cx = 0; cx < 1024; ++cx) {
      const uint32_t at = landTileIndex(cx, cy), cell = cy * 1024 + cx;
      ASSERT_LT(at, kLandMapBytes);
      ASSERT_FALSE(seen[at]) << "cell " << cx << ", " << cy;
      seen[at] = true;
      ASSERT_EQ(drawing.heights[at], maps.heights[cell]) << "cell " << cx << ", " << cy;
      ASSERT_EQ(drawing.colours[at], maps.colours[cell]) << "cell " << cx << ", " << cy;
    }
}

// How the frame was drawn before the packed maps: every column through
// renderColumn, every byte that is not sky through write8.
void drawColumnByColumn(pc::Machine& m, const Maps& maps, const LandCamera& cam, uint32_t page) {
  runtime::fillVideo(m, page, runtime::kPageSize, kLandSky);
  const Horizon hz = horizonFor(maps.cos, cam.roll, cam.pitch);
  const int span = hz.right - hz.left;
  uint8_t rows[200];
  // The angle and horizon formulas must keep renderLandscape's order of multiplying and dividing,
  // because the integer divisions truncate. A half column lies midway between two whole ones: from
  // the heading, column 0 is at 0, its half at 102, column 1 at 204.
  auto pass = [&](bool half) {
    for (int k = 0; k < 80; ++k) {
      int32_t phi = half ? cam.heading + (16384 * k + 8192) / 80 : cam.heading + k * 16384 / 80;
      int h0 = half ? hz.left + span * (2 * k + 1) / 160 : hz.left + span * k / 80;
      int32_t dx = runtime::cosOf(maps.cos, uint16_t(phi + 8192)) >> 8;
      int32_t dy = runtime::cosOf(maps.cos, uint16_t(phi - 8192)) >> 8;
      std::fill(rows, rows + 200, kLandSky);
      renderColumn(maps.view(), cam.x + uint32_t(dx), cam.y + uint32_t(dy), dx, dy, h0,
                   cam.heightOffset, rows);
      uint32_t at = runtime::kVideoBase + page + uint32_t(k);
      for (int r = 0; r < 200; ++r, at += 80)
        if (rows[r] != kLandSky) m.write8(at, rows[r]);
    }
  };
  // Register 2 is the map mask: 0x0C lets writes reach planes 2 and 3, the right two pixels of
  // each four, and 0x03 the left two. The order matches renderLandscape, so both machines enter
  // the next frame with the same mask.
  if (cam.detail) {
    runtime::writeSequencer(m, 0x02, 0x0C);
    pass(true);
    runtime::writeSequencer(m, 0x02, 0x03);
    pass(false);
  } else {
    pass(false);
  }
}

// Two calls give identical video memory, since the pattern depends on the offset alone. The frame
// test needs this to compare whole planes.
std::unique_ptr<pc::Machine> unchainedWithPattern() {
  auto m = std::make_unique<pc::Machine>(pc::MachineConfig{});
  runtime::setUnchained(*m);
  // Other pages keep what they hold: a pattern in all four planes.
  for (uint32_t i = 0; i < 65536; ++i) m->write8(runtime::kVideoBase + i, uint8_t(mix(i)));
  return m;
}

TEST(LandscapeRender, FrameIsTheColumnByColumnDrawing) {
  struct Case {
    const char* what;
    Ground ground;
    bool detail;
    int32_t roll, pitch, heightOffset;
    uint32_t page;
  };
  const Case cases[] = {
      {"detail, level, hills", Ground::kHills, true, 0, 0, 20, 0},
      {"normal, level, hills", Ground::kHills, false, 0, 0, 20, 16000},
      {"detail, rolled left, looking up", Ground::kHills, true, -2000, -3000, 0, 32000},
      {"detail, rolled right, looking down", Ground::kRandom, true, 2000, 3000, 0, 16000},
      {"normal, looking down on random ground", Ground::kRandom, false, 0, 3000, 0, 0},
      {"normal, flat ground: haze and sky only", Ground::kFlat, false, 700, -1200, 150, 32000},
      {"detail, wall: every row drawn", Ground::kWall, true, 0, 0, 55, 0},
      {"detail, sky-coloured ground", Ground::kSkyColoured, true, -300, 800, 90, 16000},
  };
  for (const Case& c : cases) {
    const Maps maps(c.ground);
    LandDrawing drawing(maps.view());
    auto fast = unchainedWithPattern(), plain = unchainedWithPattern();
    LandCamera cam;
    cam.detail = c.detail;
    cam.roll = c.roll;
    cam.pitch = c.pitch;
    cam.heightOffset = c.heightOffset;
    // Two frames from different places, the second over the first's page.
    for (int frame = 0; frame < 2; ++frame) {
      // In frame 0 the mask is multiplied away; in frame 1 it sets the top ten bits, which puts
      // the eye in column 1023, right at the map's edge.
      cam.x = mix(uint32_t(frame) + 5) | 0xFFC00000u * uint32_t(frame);
      cam.y = mix(uint32_t(frame) + 77);
      cam.heading = 9000 + 20000 * frame;
      renderLandscape(*fast, maps.cos, drawing, cam, c.page);
      drawColumnByColumn(*plain, maps, cam, c.page);
      // Compares all 64K of each plane, not just the page drawn, so a stray write to another page
      // fails as well.
      for (int p = 0; p < 4; ++p)
        for (uint32_t a = 0; a < 65536; ++a)
          ASSERT_EQ(fast->vga().plane(p, a), plain->vga().plane(p, a))
              << c.what << ", frame " << frame << ", plane " << p << ", offset " << a;
    }
  }
}

}  // namespace
}  // namespace mainpart
