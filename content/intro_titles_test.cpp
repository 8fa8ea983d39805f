#include "content/intro_titles.h"

#include <gtest/gtest.h>

#include <set>

namespace content {
namespace {

TEST(IntroTitles, MembersHoldEightColourPicturesOfOpenWaterAndLetters) {
  Registry r;
  addIntroTitles(r);
  for (const char* name : {"PRESEN00", "PRESEN01"}) {
    const Bytes& pix = r.member(std::string(name) + ".PIX");
    const Bytes& pal = r.member(std::string(name) + ".PAL");
    ASSERT_EQ(pix.size(), 32000u) << name;
    ASSERT_EQ(pal.size(), 768u) << name;
    for (int i = 0; i < 24; ++i) EXPECT_LT(pal[i], 64) << name;
    // Colour 0 is the water the ripples show through: it must stay dark so
    // the letters read against it.
    EXPECT_LT(pal[0] + pal[1] + pal[2], 24) << name;
    std::set<uint8_t> used;
    int water = 0;
    for (uint8_t v : pix) {
      ASSERT_LT(v, 8) << name;
      used.insert(v);
      water += v == 0;
    }
    EXPECT_EQ(used.size(), 8u) << name;
    EXPECT_GT(water, 32000 / 2) << name;        // mostly water ...
    EXPECT_LT(water, 32000 * 19 / 20) << name;  // ... with real letters in it
    // A margin all round: no letter is cut by the screen's edge.
    for (int y = 0; y < 100; ++y)
      for (int x : {0, 1, 2, 3, 316, 317, 318, 319})
        ASSERT_EQ(pix[y * 320 + x], 0) << name << " " << x << "," << y;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pix[x], 0) << name;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pix[99 * 320 + x], 0) << name;
  }
  EXPECT_NE(r.member("PRESEN00.PIX"), r.member("PRESEN01.PIX"));
  // The same bytes on every build.
  EXPECT_EQ(introTitlePixels(1), r.member("PRESEN01.PIX"));
}

}  // namespace
}  // namespace content
