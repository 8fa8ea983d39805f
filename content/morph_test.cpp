#include "content/morph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/registry.h"
#include "formats/morph_format.h"

namespace content {
namespace {

class MorphContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registry = new Registry;
    addMorph(*registry);
  }
  static void TearDownTestSuite() { delete registry; }
  static Registry* registry;
};
Registry* MorphContent::registry = nullptr;

TEST_F(MorphContent, EveryFileHasItsSizeAndTheHalfwayTableMatchesThePalette) {
  const std::pair<const char*, size_t> sizes[] = {
      {"CHAOS4C2.PIX", 128000}, {"CHAOS4C2.PAL", 768}, {"FOTO0.PAL", 768}, {"FOTOS.XPL", 65536}};
  for (auto [name, bytes] : sizes) EXPECT_EQ(registry->member(name).size(), bytes) << name;
  for (int k = 0; k < kMorphPeople; ++k) {
    std::string d(1, char('0' + k));
    EXPECT_EQ(registry->member("FOTO" + d + ".PIX").size(), 46400u);
    EXPECT_EQ(registry->member("NAME" + d + ".PIX").size(), 17600u);
    EXPECT_EQ(registry->member("FOTO" + d + ".NET").size(), 81u);
  }
  for (uint8_t c : registry->member("FOTO0.PAL")) ASSERT_LT(c, 64);
}

// The shipped FOTOS.XPL is what the main part would compute from FOTO0.PAL,
// checked against the rule itself rather than the code that made it: each
// entry is a nearest colour to the pair's average, the first of equally near
// ones, the diagonal the colour itself.
TEST_F(MorphContent, TheShippedHalfwayTableFollowsTheNearestColourRule) {
  const Bytes& p = registry->member("FOTO0.PAL");
  const Bytes& h = registry->member("FOTOS.XPL");
  ASSERT_EQ(h.size(), formats::kHalfwayTableBytes);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(h[size_t(i * 256 + i)], i);
    for (int j = 0; j < i; ++j) {
      ASSERT_EQ(h[size_t(i * 256 + j)], h[size_t(j * 256 + i)]) << i << " " << j;
      int average[3];
      for (int c = 0; c < 3; ++c) average[c] = (p[size_t(i * 3 + c)] + p[size_t(j * 3 + c)]) / 2;
      auto distance = [&](int k) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(average[c] - p[size_t(k * 3 + c)]);
        return d;
      };
      const int chosen = h[size_t(i * 256 + j)];
      const int best = distance(chosen);
      for (int k = 0; k < 256; ++k) {
        if (k < chosen) {
          ASSERT_GT(distance(k), best) << i << " " << j << " " << k;
        } else if (k > chosen) {
          ASSERT_GE(distance(k), best) << i << " " << j << " " << k;
        }
      }
    }
  }
}

// Every portrait's polygons run counter-clockwise as displayed (the
// rasteriser skips the others) and the corners sit at the corners.
TEST_F(MorphContent, MeshesKeepTheCornersAndEveryPolygonFacesTheViewer) {
  for (int k = 0; k < kMorphPeople; ++k) {
    const Bytes& net = registry->member("FOTO" + std::string(1, char('0' + k)) + ".NET");
    EXPECT_EQ(net[0], 40);
    // Read as the main part reads it.
    int32_t points[2 * formats::kMorphPoints];
    formats::readMeshFile(net.data(), points);
    auto x = [&](int i) { return points[2 * i]; };
    auto y = [&](int i) { return points[2 * i + 1]; };
    const int corners[4][2] = {{0, 0}, {232, 0}, {0, 200}, {232, 200}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(x(i), corners[i][0]) << k;
      EXPECT_EQ(y(i), corners[i][1]) << k;
    }
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(x(i) >= 0 && x(i) <= 232 && y(i) >= 0 && y(i) <= 200) << k << " " << i;
    }
    for (size_t p = 0; p < formats::kMorphMesh.size(); ++p) {
      const formats::MorphPolygon& v = formats::kMorphMesh[p];
      long area = 0;
      for (int j = 0; j < v.count; ++j) {
        int a = v.points[size_t(j)], b = v.points[size_t((j + 1) % v.count)];
        area += long(x(a)) * y(b) - long(x(b)) * y(a);
      }
      EXPECT_LT(area, 0) << "portrait " << k << " polygon " << p;
    }
  }
}

}  // namespace
}  // namespace content
