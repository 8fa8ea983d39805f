#include "intro/texture_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/vga/vga.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace intro {
namespace {

TEST(TextureMap, OffsetsWrapInsideTheTextureForBothLayouts) {
  const struct {
    TextureLayout layout;
    uint32_t u, v;
    uint16_t offset;
  } cases[] = {
      {TextureLayout::k512x128, 0, 0, 0},
      {TextureLayout::k512x128, 511u << 23, 0, 511},
      {TextureLayout::k512x128, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF},  // last texel
      {TextureLayout::k512x128, 3u << 23, 5u << 25, 5 * 512 + 3},
      {TextureLayout::k256x256, 3u << 24, 5u << 24, 5 * 256 + 3},
      {TextureLayout::k256x256, 0xFFFFFFFF, 0, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(texelOffset(c.u, c.v, c.layout), c.offset) << c.u;
  EXPECT_EQ(nextDrawPage(0), 16000u);
  EXPECT_EQ(nextDrawPage(16000), 32000u);
  EXPECT_EQ(nextDrawPage(32000), 0u);
}

// Every pixel of the page is the texel its (x + 4) sampling point falls on,
// with steps that change from row to row.
TEST(TextureMap, MapRowsFillsEveryPlaneOfThePage) {
  runtime::testing::MachineFixture f;
  pc::Machine& m = *f.machine;
  runtime::setUnchained(m);
  const std::vector<uint8_t> texture = runtime::testing::pattern(65536, 17);
  TextureMapping map;
  map.m0 = 0x00C00000;
  map.m1 = 0x00300000;
  map.d0 = -0x1000;
  map.d1 = 0x2000;
  for (int r = 0; r < 200; ++r) {
    map.u[r] = 0x12345678u + uint32_t(r) * 0x00A00000u;
    map.v[r] = 0x80000000u - uint32_t(r) * 0x01200000u;
  }
  for (TextureLayout layout : {TextureLayout::k512x128, TextureLayout::k256x256}) {
    mapRows(m, 32000, map, texture.data(), layout);
    for (int r = 0; r < 200; ++r)
      for (int x = 0; x < 320; ++x) {
        const uint32_t s0 = uint32_t(map.m0 + r * map.d0), s1 = uint32_t(map.m1 + r * map.d1);
        const uint16_t at =
            texelOffset(map.u[r] + uint32_t(x + 4) * s0, map.v[r] + uint32_t(x + 4) * s1, layout);
        ASSERT_EQ(m.vga().plane(x % 4, 32000 + uint32_t(r) * 80 + uint32_t(x / 4)), texture[at])
            << x << "," << r;
      }
    // Nothing outside the page.
    EXPECT_EQ(m.vga().plane(0, 16000 + 15999), 0);
    EXPECT_EQ(m.vga().plane(3, 48000), 0);
  }
}

// mapRows fetches a whole frame before it sends any row; the machine must
// see the same poll points as a frame sent row by row as it is sampled: the
// map mask, then the plane's 80 bytes, plane 0 to 3, row 0 to 199. The same
// virtual time afterwards and the same video memory show that nothing was
// merged, dropped or reordered.
TEST(TextureMap, MapRowsCostsWhatRowByRowTransfersCost) {
  const std::vector<uint8_t> texture = runtime::testing::pattern(65536, 41);
  TextureMapping map;
  map.m0 = 0x00B00000;
  map.m1 = -0x00400000;
  map.d0 = 0x3000;
  map.d1 = -0x1800;
  for (int r = 0; r < 200; ++r) {
    map.u[r] = 0x7E000000u + uint32_t(r) * 0x00500000u;
    map.v[r] = 0x80000000u + uint32_t(r) * 0x01100000u;
  }
  for (TextureLayout layout : {TextureLayout::k512x128, TextureLayout::k256x256}) {
    runtime::testing::MachineFixture fast, reference;
    runtime::setUnchained(*fast.machine);
    runtime::setUnchained(*reference.machine);
    mapRows(*fast.machine, 16000, map, texture.data(), layout);
    pc::Machine& m = *reference.machine;
    for (int r = 0; r < 200; ++r)
      for (int q = 0; q < 4; ++q) {
        uint8_t row[80];
        for (int i = 0; i < 80; ++i)
          row[i] = sampleTexel(map, texture.data(), 4 * i + q, r, layout);
        runtime::writeSequencer(m, 0x02, uint8_t(1 << q));
        m.writeBlock(runtime::kVideoBase + 16000 + uint32_t(r) * 80, row, 80);
      }
    EXPECT_EQ(fast.machine->now(), m.now()) << "layout " << int(layout);
    for (int q = 0; q < 4; ++q)
      for (uint32_t at = 0; at < 65536; ++at)
        ASSERT_EQ(fast.machine->vga().plane(q, at), m.vga().plane(q, at))
            << "layout " << int(layout) << " plane " << q << " at " << at;
  }
}

// The plane rows step the sampling point along in sums; they must land on
// the texels of the per-pixel products wherever those wrap: steps near the
// ends of the 32-bit range, row changes that overflow, starts near 2^32.
TEST(TextureMap, PlaneRowsMatchThePerPixelSamplesWhereverTheSumsWrap) {
  const std::vector<uint8_t> texture = runtime::testing::pattern(65536, 29);
  const struct {
    const char* name;
    int32_t m0, m1, d0, d1;
    uint32_t u, v, du, dv;  // row r starts at u + r * du, v + r * dv
  } cases[] = {
      {"still", 0, 0, 0, 0, 0x7E000000, 0x80000000, 0, 0},
      {"turned", 0x00C00000, 0x00300000, -0x1000, 0x2000, 0x12345678, 0x80000000, 0x00A00000,
       0xFEE00000},
      {"steps at the range's ends", INT32_MIN, INT32_MAX, 0, 0, 0xFFFFFFF0, 0x0000000F, 0x9E3779B9,
       0x7F4A7C15},
      {"row changes that overflow", 0x40000000, -0x40000000, 0x7FFFFFFF, INT32_MIN + 1, 0xFFFFFFFF,
       0xFFFFFFFF, 0xFFFFFFFF, 1},
      {"tiny steps", 1, -1, 1, -1, 0x00FFFFFF, 0x01FFFFFF, 0x00800000, 0xFF000000},
  };
  for (const auto& c : cases) {
    TextureMapping map;
    map.m0 = c.m0;
    map.m1 = c.m1;
    map.d0 = c.d0;
    map.d1 = c.d1;
    for (int r = 0; r < 200; ++r) {
      map.u[r] = c.u + uint32_t(r) * c.du;
      map.v[r] = c.v + uint32_t(r) * c.dv;
    }
    for (TextureLayout layout : {TextureLayout::k512x128, TextureLayout::k256x256}) {
      for (int r = 0; r < 200; ++r) {
        // The host's form (AVX2 where it has it) and the one every host has.
        uint8_t planes[4][80], portable[4][80];
        mapRow(map, texture.data(), r, layout, planes);
        mapRowPortable(map, texture.data(), r, layout, portable);
        for (int x = 0; x < 320; ++x) {
          const uint8_t texel = sampleTexel(map, texture.data(), x, r, layout);
          ASSERT_EQ(planes[x % 4][x / 4], texel)
              << c.name << " layout " << int(layout) << " pixel " << x << "," << r;
          ASSERT_EQ(portable[x % 4][x / 4], texel)
              << c.name << " layout " << int(layout) << " pixel " << x << "," << r << " (portable)";
        }
      }
    }
  }
}

}  // namespace
}  // namespace intro
