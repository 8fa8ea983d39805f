// The generator's figure files through the effect's own reader: every
// record lands where the effect's arrays expect it, nothing of a figure is
// cut off or made harmless, and the reader ends exactly at the file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/rubber.h"
#include "formats/rubber_figure_format.h"
#include "mainpart/rubber.h"

namespace mainpart {
namespace {

// The figure's arrays lie in the blocks of memory, so the two must live together. Growing the
// outer vector moves the blocks without changing their addresses.
struct ReadFigure {
  RubberFigure figure;
  size_t consumed = 0;
  std::vector<std::vector<uint8_t>> memory;
};

// Stands in for the effect's file and memory. Reads stop at the file's end and then return 0, so
// consumed is both the read position and the count of bytes taken.
void readFromBytes(const std::vector<uint8_t>& file, ReadFigure& out) {
  readRubberFigure({[&](uint8_t* dest, uint32_t bytes) {
                      const uint32_t n =
                          uint32_t(std::min<size_t>(bytes, file.size() - out.consumed));
                      std::copy_n(file.begin() + long(out.consumed), n, dest);
                      out.consumed += n;
                      return n;
                    },
                    [&](uint32_t bytes) {
                      // Zero-filled, so texture bytes that no row reaches stay 0.
                      out.memory.emplace_back(bytes, 0);
                      return out.memory.back().data();
                    }},
                   out.figure);
}

// Two readers take the same bytes: the one in formats gives the expected values, and the effect's
// own must agree with it.
TEST(GeneratedFigureFiles, ReadWholeAndUnchangedByTheEffect) {
  const content::Bytes arena = content::rubberBackground(false),
                       stage = content::rubberBackground(true);
  for (int i = 0; i < kRubberFigures; ++i) {
    SCOPED_TRACE(i);
    // Figure 4 takes its palette from the stage, the others from the arena.
    const content::Bytes& back = i == 4 ? stage : arena;
    const content::Bytes file = content::rubberFigureFile(
        content::rubberMesh(i), i,
        content::Bytes(back.begin(), back.begin() + formats::kPaletteBytes));
    formats::RubberFigureFile expected;
    ASSERT_EQ(formats::readRubberFigure(file.data(), file.size(), expected), "");

    ReadFigure read;
    readFromBytes(file, read);
    const RubberFigure& f = read.figure;
    EXPECT_EQ(read.consumed, file.size());
    // Asserted, because the loops below index both sides up to these counts.
    ASSERT_EQ(f.p, expected.types.size());
    ASSERT_EQ(f.n, expected.points.size());
    ASSERT_EQ(f.s, expected.springs.size());
    ASSERT_EQ(f.t, expected.triangles.size()) << "no triangle is cut off";
    for (size_t k = 0; k < f.p; ++k) {
      EXPECT_EQ(f.types[k].a, expected.types[k].a);
      EXPECT_EQ(f.types[k].d, expected.types[k].d);
      EXPECT_EQ(f.types[k].b, expected.types[k].b);
      EXPECT_EQ(f.types[k].limit, expected.types[k].limit);
    }
    for (size_t k = 0; k < f.n; ++k) {
      EXPECT_EQ(f.points[k].x, expected.points[k].x);
      EXPECT_EQ(f.points[k].y, expected.points[k].y);
      EXPECT_EQ(f.points[k].vx, expected.points[k].vx);
      EXPECT_EQ(f.points[k].vy, expected.points[k].vy);
      // The effect's reader clamps texels to 0 ... 255, so equality also shows that the file's
      // were in range.
      EXPECT_EQ(f.texels[k].u, expected.texels[k].u);
      EXPECT_EQ(f.texels[k].v, expected.texels[k].v);
    }
    for (size_t k = 0; k < f.s; ++k) {
      // The reader sets the state to 0 when an end or the type is out of range, so an intact state
      // means that none was.
      EXPECT_EQ(f.springs[k].state, formats::kFigureSpringIntact) << "spring " << k;
      EXPECT_EQ(f.springs[k].a, expected.springs[k].a);
      EXPECT_EQ(f.springs[k].b, expected.springs[k].b);
      EXPECT_EQ(f.springs[k].type, expected.springs[k].type);
    }
    for (size_t k = 0; k < f.t; ++k)
      for (size_t c = 0; c < 3; ++c) EXPECT_EQ(f.triangles[3 * k + c], expected.triangles[k][c]);
    ASSERT_NE(f.texture, nullptr);
    // The effect stores rows kFigureMaxTexture bytes apart whatever their width, while the
    // expected rows follow each other directly.
    for (uint32_t r = 0; r < expected.textureRows; ++r)
      ASSERT_TRUE(std::equal(expected.texture.begin() + long(r * expected.textureWidth),
                             expected.texture.begin() + long((r + 1) * expected.textureWidth),
                             f.texture + r * formats::kFigureMaxTexture))
          << "texture row " << r;
  }
}

}  // namespace
}  // namespace mainpart
