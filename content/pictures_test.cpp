// The picture members: their exact sizes, 6-bit palettes, and the promises
// the effects that show them rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "content/dots_title.h"
#include "content/logo.h"
#include "content/shatter.h"

namespace content {
namespace {

class Pictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registry_ = new Registry;
    addLogo(*registry_);
    addDotsTitle(*registry_);
    addOrbLord(*registry_);
  }
  static void TearDownTestSuite() { delete registry_; }
  static const Bytes& member(const std::string& name) { return registry_->member(name); }
  static Registry* registry_;
};
Registry* Pictures::registry_ = nullptr;

// Distinct palette entries the picture uses.
size_t coloursUsed(const Bytes& pixels) {
  std::vector<bool> used(256);
  for (uint8_t p : pixels) used[p] = true;
  return std::count(used.begin(), used.end(), true);
}

TEST_F(Pictures, MembersHaveTheirSizesAndSixBitPalettes) {
  const std::vector<std::pair<std::string, size_t>> sizes = {
      {"LOGO2.PIX", 64000}, {"LOGO1.PIX", 65536},   {"LOGO1.PAL", 768},  {"24000.PIX", 64000},
      {"24000.PAL", 768},   {"ORBLORD.PIX", 64000}, {"ORBLORD.PAL", 768}};
  for (const auto& [name, size] : sizes) {
    ASSERT_TRUE(registry_->has(name)) << name;
    EXPECT_EQ(member(name).size(), size) << name;
    if (name.ends_with(".PAL")) {
      for (uint8_t v : member(name)) ASSERT_LE(v, 63) << name;
    }
  }
  // Art, not a flat fill: every picture spends most of its palette.
  for (const char* name : {"LOGO2.PIX", "LOGO1.PIX", "24000.PIX", "ORBLORD.PIX"}) {
    EXPECT_GT(coloursUsed(member(name)), 150u) << name;
  }
}

TEST_F(Pictures, GeneratorsAreDeterministic) {
  Registry again;
  addLogo(again);
  addDotsTitle(again);
  addOrbLord(again);
  for (const auto& [name, bytes] : again.members()) EXPECT_EQ(bytes, member(name)) << name;
}

// Entry 255 of ORBLORD.PAL is the shards' colour while they fly: a pixel of
// the picture in that colour would flash with them.
TEST_F(Pictures, OrbLordLeavesEntry255ToTheShards) {
  const Bytes& pixels = member("ORBLORD.PIX");
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 255), 0);
  EXPECT_GT(coloursUsed(pixels), 240u) << "a full palette";
}

// The title's video layout fills with the first pixel's colour and with
// colour 0 around the halves; both are black, and each half has a title.
TEST_F(Pictures, DotsTitleHalvesStandAlone) {
  const Bytes& pixels = member("24000.PIX");
  const Bytes& palette = member("24000.PAL");
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(palette[0] + palette[1] + palette[2], 0);
  auto brightRows = [&](int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y) {
      int bright = 0;
      for (int x = 0; x < 320; ++x) {
        const uint8_t* c = &palette[pixels[y * 320 + x] * 3];
        if (c[0] + c[1] + c[2] > 120) ++bright;
      }
      rows += bright > 20;
    }
    return rows;
  };
  EXPECT_GT(brightRows(0, 100), 15) << "the upper half's title";
  EXPECT_GT(brightRows(100, 200), 15) << "the lower half's title";
  // Nothing bright straddles the seam where the halves part.
  EXPECT_EQ(brightRows(98, 102), 0);
}

// The intro maps LOGO1.PIX with wrapping coordinates: its opposite edges
// must meet as smoothly as any two neighbouring columns or rows inside it.
TEST_F(Pictures, LogoTextureTilesSeamlessly) {
  const Bytes& tex = member("LOGO1.PIX");
  const Bytes& pal = member("LOGO1.PAL");
  auto diff = [&](int a, int b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(pal[tex[a] * 3 + k] - pal[tex[b] * 3 + k]);
    return d;
  };
  double seamX = 0, insideX = 0, seamY = 0, insideY = 0;
  for (int i = 0; i < 256; ++i) {
    seamX += diff(i * 256 + 255, i * 256 + 0);
    insideX += diff(i * 256 + 127, i * 256 + 128);
    seamY += diff(255 * 256 + i, i);
    insideY += diff(127 * 256 + i, 128 * 256 + i);
  }
  EXPECT_LT(seamX, insideX * 2 + 256 * 6);
  EXPECT_LT(seamY, insideY * 2 + 256 * 6);
}

}  // namespace
}  // namespace content
