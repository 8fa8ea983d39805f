#include "content/morph.h"

#include <gtest/gtest.h>

#include <string>

#include "content/registry.h"

namespace content {
namespace {

// The mesh polygons the show draws (point indices in drawing order).
const std::vector<std::vector<int>> kPolygons = {
    {0, 31, 25, 17, 5, 6, 4},
    {1, 4, 6, 7, 20, 28, 34},
    {6, 5, 17, 25, 31, 32, 29, 37, 23, 18, 12, 10, 8},
    {6, 9, 11, 15, 19, 24, 38, 30, 33, 34, 28, 20, 7},
    {6, 8, 10, 13, 16, 39, 14, 11, 9},
    {10, 12, 18, 23, 37, 26, 21, 16, 13},
    {11, 14, 39, 22, 27, 38, 24, 19, 15},
    {39, 16, 21, 26, 35, 27, 22},
    {2, 36, 35, 26, 37, 29, 32, 31},
    {30, 38, 27, 35, 36, 3, 34, 33},
};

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
  EXPECT_EQ(registry->member("FOTOS.XPL"), morphHalfwayTable(registry->member("FOTO0.PAL")));
  for (uint8_t c : registry->member("FOTO0.PAL")) ASSERT_LT(c, 64);
}

// Every portrait's polygons run counter-clockwise as displayed (the
// rasteriser skips the others) and the corners sit at the corners.
TEST_F(MorphContent, MeshesKeepTheCornersAndEveryPolygonFacesTheViewer) {
  for (int k = 0; k < kMorphPeople; ++k) {
    const Bytes& net = registry->member("FOTO" + std::string(1, char('0' + k)) + ".NET");
    EXPECT_EQ(net[0], 40);
    auto x = [&](int i) { return int(net[size_t(1 + 2 * i)]) - 1; };
    auto y = [&](int i) { return int(net[size_t(2 + 2 * i)]) - 1; };
    const int corners[4][2] = {{0, 0}, {232, 0}, {0, 200}, {232, 200}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(x(i), corners[i][0]) << k;
      EXPECT_EQ(y(i), corners[i][1]) << k;
    }
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(x(i) >= 0 && x(i) <= 232 && y(i) >= 0 && y(i) <= 200) << k << " " << i;
    }
    for (size_t p = 0; p < kPolygons.size(); ++p) {
      const auto& v = kPolygons[p];
      long area = 0;
      for (size_t j = 0; j < v.size(); ++j) {
        int a = v[j], b = v[(j + 1) % v.size()];
        area += long(x(a)) * y(b) - long(x(b)) * y(a);
      }
      EXPECT_LT(area, 0) << "portrait " << k << " polygon " << p;
    }
  }
}

}  // namespace
}  // namespace content
