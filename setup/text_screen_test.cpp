// The stored title screen and the scroll table of its transitions.
#include "setup/text_screen.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(ScrollTable, SixtySixPositionsSlowingDown) {
  const std::vector<int> t = buildScrollTable();
  ASSERT_EQ(t.size(), 66u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t[k], 400);
  const std::vector<int> next = {399, 398, 397, 396, 395, 393, 391};
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(t[6 + i], next[i]);
  EXPECT_EQ(t[62], 46);
  EXPECT_EQ(t[63], 34);
  EXPECT_EQ(t[64], 22);
  EXPECT_EQ(t[65], 10);
}

TEST(TitleScreen, Layout) {
  const auto& s = titleScreen();
  auto ch = [&](int row, int col) { return s[row * 160 + col * 2]; };
  auto at = [&](int row, int col) { return s[row * 160 + col * 2 + 1]; };
  EXPECT_EQ(ch(0, 0), ' ');
  EXPECT_EQ(at(0, 0), 0x02);
  EXPECT_EQ(ch(1, 30), 0xC4);
  EXPECT_EQ(ch(1, 33), 0xCD);
  EXPECT_EQ(ch(1, 43), 0xCD);
  EXPECT_EQ(ch(1, 46), 0xC4);
  EXPECT_EQ(ch(1, 47), ' ');
  EXPECT_EQ(ch(2, 23), 0xC4);
  EXPECT_EQ(ch(2, 28), ' ');
  std::string name;
  for (int c = 29; c <= 47; ++c) {
    name += char(ch(2, c));
    EXPECT_EQ(at(2, c), 0x0E);
  }
  EXPECT_EQ(name,
            "L\xFAU\xFAM\xFA"
            "E\xFAN\xFA"
            "F\xFAL\xFA"
            "A\xFAR\xFA"
            "E");
  EXPECT_EQ(ch(2, 52), 0xC4);
  EXPECT_EQ(ch(3, 46), 0xC4);
  std::string by;
  for (int c = 34; c <= 42; ++c) by += char(ch(4, c));
  EXPECT_EQ(by, "by Orbisk");
  EXPECT_EQ(at(4, 37), 0x0A);
  EXPECT_EQ(at(4, 38), 0x02);
  std::string chosen;
  for (int c = 1; c <= 21; ++c) chosen += char(ch(21, c));
  EXPECT_EQ(chosen, "Chosen configuration:");
}

}  // namespace
}  // namespace setup
