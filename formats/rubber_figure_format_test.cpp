/*
 * Tests the figure format around one small figure that uses every part of the layout. Its file is
 * read back and compared, cut off at the texture width, and damaged field by field at offsets
 * computed from the record sizes. Those offsets hold only for smallFigure's counts, so changing
 * the figure means changing them too. The last test damages the figure instead of the file and
 * expects the writer to throw.
 */
#include "formats/rubber_figure_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "formats/bytes.h"

namespace formats {
namespace {

// Three points in a triangle, two spring types, a 4x3 texture.
RubberFigureFile smallFigure() {
  RubberFigureFile f;
  f.types = {{-10 * 3072, 0, 3072, 2185}, {-15 * 1536, 7, 1536, 2185}};
  f.points = {{0, 0, 16384, -3276}, {10 << 16, 0, 0, 0}, {0, -(10 << 16), 0, 0}};
  // The third spring is a broken one, with state 0; its type 0 is still checked like the others.
  f.springs = {{kFigureSpringIntact, 0, 1, 0}, {kFigureSpringIntact, 1, 2, 1}, {0, 2, 0, 0}};
  f.textureWidth = 4;
  f.textureRows = 3;
  f.texels = {{1, 1}, {2, 1}, {1, 2}};
  f.triangles = {{0, 2, 1}};
  f.palette.assign(kPaletteBytes, 0);
  // Byte 3 is the first level of entry 1, set to the highest level allowed.
  f.palette[3] = 63;
  // Twelve different values, 200 to 211, so that a shifted or reordered texture can't compare
  // equal.
  for (int i = 0; i < 12; ++i) f.texture.push_back(uint8_t(200 + i));
  return f;
}

// Where the fields of smallFigure's file lie.
constexpr size_t kSprings = kFigureHeaderBytes + 5 * kFigureRecordBytes;
// 12 + 5 * 16 + 3 * 16 = 140: the header, two types and three points, then three springs.
constexpr size_t kWidth = kSprings + 3 * kFigureRecordBytes;
// Skips the width and the row count, 4 bytes each.
constexpr size_t kTexels = kWidth + 8;
constexpr size_t kTriangles = kTexels + 3 * kFigureTexelBytes;  // the count, then the corners

// Overwrites a word in place, lowest byte first, without changing the file's length.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(RubberFigureFormat, WhatIsWrittenReadsBackFieldByField) {
  const RubberFigureFile f = smallFigure();
  const std::vector<uint8_t> bytes = writeRubberFigure(f);
  // 160 + 4 + 12 + 768 + 12 = 956 bytes; the last 12 are the 4x3 texture.
  EXPECT_EQ(bytes.size(), kTriangles + 4 + kFigureTriangleBytes + kPaletteBytes + 12);
  EXPECT_EQ(le32(bytes.data() + 4), 3u) << "the point count is the second word";
  EXPECT_EQ(le32(bytes.data() + kWidth), 4u);
  RubberFigureFile back;
  ASSERT_EQ(readRubberFigure(bytes.data(), bytes.size(), back), "");
  ASSERT_EQ(back.types.size(), 2u);
  EXPECT_EQ(back.types[1].a, -15 * 1536);
  EXPECT_EQ(back.types[1].d, 7);
  ASSERT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.points[0].vy, -3276);
  EXPECT_EQ(back.points[2].y, -(10 << 16));
  ASSERT_EQ(back.springs.size(), 3u);
  EXPECT_EQ(back.springs[1].type, 1u);
  EXPECT_EQ(back.springs[2].state, 0);
  EXPECT_EQ(back.texels[1].u, 2);
  EXPECT_EQ(back.triangles, f.triangles);
  EXPECT_EQ(back.palette, f.palette);
  EXPECT_EQ(back.texture, f.texture);
  // Writing the result again covers the fields not compared one by one above.
  EXPECT_EQ(writeRubberFigure(back), bytes);
}

TEST(RubberFigureFormat, AFigureWithoutATextureEndsAtItsWidth) {
  RubberFigureFile f = smallFigure();
  // The texels, triangles, palette and texture stay filled in, which shows that the width alone
  // decides whether they are written.
  f.textureWidth = 0;
  std::vector<uint8_t> bytes = writeRubberFigure(f);
  EXPECT_EQ(bytes.size(), kWidth + 4);
  RubberFigureFile back;
  EXPECT_EQ(readRubberFigure(bytes.data(), bytes.size(), back), "");
  EXPECT_TRUE(back.texels.empty());
  // One byte after the width must be refused, since nothing may follow a width of 0.
  bytes.push_back(0);
  EXPECT_NE(readRubberFigure(bytes.data(), bytes.size(), back), "");
}

TEST(RubberFigureFormat, DamagedFilesAreRefusedSayingWhy) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* says;
  };
  // Values sit just past their limit where they can: point 3 of three, type 2 of two, texel column
  // 4 of four, width 257. kSprings + 16 + 8 is the second point index of spring 1. kTexels + 3 is
  // the high byte of point 0's v, so 0xFF turns 1 into -255. The last case keeps the triangle but
  // leaves 12 bytes where 792 are needed.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "header"},
      {"half a header", [](auto& b) { b.resize(6); }, "header"},
      {"a count beyond the limit", [](auto& b) { set32(b, 4, kFigureMaxCount + 1); }, "beyond"},
      {"a huge count", [](auto& b) { set32(b, 8, 0xFFFFFFFF); }, "beyond"},
      {"records cut short", [](auto& b) { b.resize(kSprings + 8); }, "end early"},
      {"a spring to a point not there", [](auto& b) { set32(b, kSprings + 16 + 8, 3); },
       "spring 1"},
      {"a spring of a type not there", [](auto& b) { set32(b, kSprings + 12, 2); }, "spring 0"},
      {"a texture wider than kept", [](auto& b) { set32(b, kWidth, 257); }, "texture"},
      {"a texel outside the texture", [](auto& b) { b[kTexels + 4] = 4; }, "point 1"},
      {"a negative texel", [](auto& b) { b[kTexels + 3] = 0xFF; }, "point 0"},
      {"a triangle corner not there", [](auto& b) { set32(b, kTriangles + 4 + 8, 3); },
       "triangle 0"},
      {"a triangle count beyond the limit",
       [](auto& b) { set32(b, kTriangles, kFigureMaxCount + 1); }, "beyond"},
      {"one texture byte missing", [](auto& b) { b.pop_back(); }, "left"},
      {"one byte too many", [](auto& b) { b.push_back(0); }, "left"},
      {"the palette and texture missing", [](auto& b) { b.resize(kTriangles + 16); }, "left"},
  };
  const std::vector<uint8_t> good = writeRubberFigure(smallFigure());
  for (const Case& c : cases) {
    // A fresh copy each time, so that one case's damage doesn't reach the next.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    RubberFigureFile f;
    const std::string error = readRubberFigure(bytes.data(), bytes.size(), f);
    // Looks for a part of the message only, so the wording may change as long as it still names
    // the faulty place.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": \"" << error << "\"";
  }
}

TEST(RubberFigureFormat, TheWriterRefusesAFigureItCannotLayOut) {
  struct Case {
    const char* what;
    std::function<void(RubberFigureFile&)> change;
  };
  // Each change breaks one rule of the writer: texels must match points, the palette must be 768
  // bytes, and a 4x3 texture needs 12 bytes where resize(8) leaves two rows. The last has 65537
  // points, one over the limit.
  const Case cases[] = {
      {"a texel short", [](auto& f) { f.texels.pop_back(); }},
      {"a short palette", [](auto& f) { f.palette.pop_back(); }},
      {"a texture row short", [](auto& f) { f.texture.resize(8); }},
      {"too many points", [](auto& f) { f.points.resize(kFigureMaxCount + 1); }},
  };
  for (const Case& c : cases) {
    RubberFigureFile f = smallFigure();
    c.change(f);
    EXPECT_THROW(writeRubberFigure(f), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace formats
