// The five figure files as the rubber figures read them: their sizes close
// to the figures they stand for, springs that rest at 10 or 15 pixels and
// start at rest, texels inside the texture, every triangle facing the
// viewer, and the dancer's points where the music reaction moves them.
#include "content/rubber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/rubber_figure_format.h"

namespace content {
namespace {

using Figure = formats::RubberFigureFile;

// Reads the figure file with the format's own checking reader: counts,
// indices, texels and the file's length must all be as the layout says.
Figure parse(const Bytes& bytes) {
  Figure f;
  const std::string error = formats::readRubberFigure(bytes.data(), bytes.size(), f);
  if (!error.empty()) throw std::runtime_error("the figure file does not read: " + error);
  return f;
}

Bytes palette() { return Bytes(768, 0); }

TEST(RubberFigureFiles, HaveAboutTheCountsOfTheFiguresTheyStandFor) {
  struct Case {
    int figure;
    const char* what;
    int points, springs, triangles, width, height, types;
  };
  const Case cases[] = {
      {0, "lizard", 22, 44, 23, 31, 62, 0},  {1, "bent tube", 18, 33, 16, 53, 51, 0},
      {2, "eyeball", 19, 42, 24, 36, 41, 2}, {3, "hexagonal ring", 35, 67, 33, 53, 61, 0},
      {4, "dancer", 35, 73, 39, 91, 79, 3},
  };
  for (const Case& c : cases) {
    Figure f;
    ASSERT_NO_THROW(f = parse(rubberFigureFile(rubberMesh(c.figure), c.figure, palette())))
        << c.what;
    EXPECT_NEAR(int(f.points.size()), c.points, c.points / 6 + 1) << c.what;
    EXPECT_NEAR(int(f.springs.size()), c.springs, c.springs / 8 + 1) << c.what;
    EXPECT_NEAR(int(f.triangles.size()), c.triangles, c.triangles / 6 + 1) << c.what;
    EXPECT_EQ(int(f.textureWidth), c.width) << c.what;
    EXPECT_EQ(int(f.textureRows), c.height) << c.what;
    if (c.types) {
      EXPECT_EQ(int(f.types.size()), c.types) << c.what;
    }
  }
}

TEST(RubberFigureFiles, SpringsRestAt10Or15PixelsAndStartAtRest) {
  for (int figure = 0; figure < 5; ++figure) {
    Figure f = parse(rubberFigureFile(rubberMesh(figure), figure, palette()));
    for (const formats::FigureSpringType& t : f.types) {
      ASSERT_GT(t.b, 0) << figure;
      double rest = -double(t.a) / t.b;
      EXPECT_TRUE(rest == 10 || rest == 15) << "figure " << figure << " rests at " << rest;
      EXPECT_EQ(t.limit, 2185) << "breaks at 30 pixels";
    }
    for (const formats::FigureSpring& s : f.springs) {
      ASSERT_LT(size_t(s.a), f.points.size());
      ASSERT_LT(size_t(s.b), f.points.size());
      ASSERT_LT(size_t(s.type), f.types.size());
      EXPECT_EQ(s.state, 65536);
      const formats::FigureSpringType& t = f.types[size_t(s.type)];
      double rest = -double(t.a) / t.b;
      double length = std::hypot(f.points[size_t(s.b)].x - f.points[size_t(s.a)].x,
                                 f.points[size_t(s.b)].y - f.points[size_t(s.a)].y) /
                      65536.0;
      EXPECT_NEAR(length, rest, 0.1 * rest)
          << "figure " << figure << " spring " << s.a << "-" << s.b;
    }
  }
}

// Texels inside the texture, every triangle counter-clockwise on the screen
// (the side the effect draws), and the figure inside its arena.
TEST(RubberFigureFiles, FaceTheViewerInsideTheirTextureAndArena) {
  for (int figure = 0; figure < 5; ++figure) {
    Figure f = parse(rubberFigureFile(rubberMesh(figure), figure, palette()));
    for (const auto& t : f.texels) {
      EXPECT_GE(t.u, 0);
      EXPECT_LT(t.u, int(f.textureWidth));
      EXPECT_GE(t.v, 0);
      EXPECT_LT(t.v, int(f.textureRows));
    }
    std::set<uint32_t> covered;
    for (const auto& t : f.triangles) {
      for (uint32_t k : t) ASSERT_LT(k, f.points.size());
      const auto &a = f.points[t[0]], &b = f.points[t[1]], &c = f.points[t[2]];
      int64_t cross = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
      EXPECT_LT(cross, 0) << "figure " << figure << " shows a triangle's back";
      covered.insert(t.begin(), t.end());
    }
    EXPECT_EQ(covered.size(), f.points.size()) << "figure " << figure << " has a bare point";
    // Arena: x -140 ... 142, y -47 ... 84; the stage: x -64 ... 65, y -27 ... 72.
    const int left = figure == 4 ? -64 : -140, right = figure == 4 ? 65 : 142;
    const int top = figure == 4 ? -27 : -47, bottom = figure == 4 ? 72 : 84;
    for (const auto& p : f.points) {
      EXPECT_GT(p.x, left * 65536) << figure;
      EXPECT_LT(p.x, right * 65536) << figure;
      EXPECT_GT(p.y, top * 65536) << figure;
      EXPECT_LT(p.y, bottom * 65536) << figure;
    }
  }
}

// The music reaction's points: the feet lowest, left and right; the kicked
// wrists and elbows on the arms of their sides, the hand's two points near
// the left wrist.
TEST(RubberFigureFiles, TheDancersPointsAreWhereTheMusicMovesThem) {
  Figure f = parse(rubberFigureFile(rubberMesh(4), 4, palette()));
  ASSERT_EQ(f.points.size(), 35u);
  auto at = [&](int k) { return f.points[size_t(k)]; };
  for (size_t k = 0; k < f.points.size(); ++k) {
    if (k == kDancerLeftFoot || k == kDancerRightFoot) continue;
    EXPECT_LT(f.points[k].y, at(kDancerLeftFoot).y) << k;
    EXPECT_LT(f.points[k].y, at(kDancerRightFoot).y) << k;
  }
  EXPECT_LT(at(kDancerLeftFoot).x, 0);
  EXPECT_GT(at(kDancerRightFoot).x, 0);
  EXPECT_LT(at(kDancerLeftWrist).x, at(kDancerLeftElbow).x);
  EXPECT_LT(at(kDancerLeftElbow).x, 0);
  EXPECT_GT(at(kDancerRightWrist).x, at(kDancerRightElbow).x);
  EXPECT_GT(at(kDancerRightElbow).x, 0);
  for (int hand : {kDancerHandA, kDancerHandB})
    EXPECT_LT(std::hypot(at(hand).x - at(kDancerLeftWrist).x, at(hand).y - at(kDancerLeftWrist).y),
              12.0 * 65536)
        << hand;
}

}  // namespace
}  // namespace content
