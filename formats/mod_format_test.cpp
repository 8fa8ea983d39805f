/*
 * Checks the cell packing in both directions against fixed bytes, then the writer's tags and the
 * layout constants.
 */
#include "formats/mod_format.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(ModFormat, CellsSplitTheSampleNumberAcrossTwoBytes) {
  struct Case {
    ModCellFields fields;
    uint8_t bytes[4];
  };
  // In the second case period 856 is 0x358: the 3 goes into byte 0 and 0x58 into byte 1. Sample 1
  // fits in the low nibble, which shares byte 2 with effect 0x0C as 0x1C.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x00}},
      {{1, 856, 0x0C, 0x40}, {0x03, 0x58, 0x1C, 0x40}},
      {{31, 113, 0x08, 22}, {0x10, 0x71, 0xF8, 0x16}},
      {{0x10, 0xFFF, 0x0F, 0xFF}, {0x1F, 0xFF, 0x0F, 0xFF}},
      {{0xFF, 0, 0x0F, 0}, {0xF0, 0x00, 0xFF, 0x00}},  // a damaged number: all 8 bits come back
  };
  for (const Case& c : cases) {
    uint8_t cell[4];
    encodeModCell(cell, c.fields);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cell[i], c.bytes[i]) << int(c.fields.sample) << " " << i;
    const ModCellFields back = decodeModCell(c.bytes);
    EXPECT_EQ(back.sample, c.fields.sample);
    EXPECT_EQ(back.period, c.fields.period);
    EXPECT_EQ(back.effect, c.fields.effect);
    EXPECT_EQ(back.param, c.fields.param);
  }
}

TEST(ModFormat, TheWritersTagsNameTheirChannels) {
  for (int channels : {4, 6, 8}) {
    ASSERT_NE(modTagOf(channels), nullptr);
    EXPECT_EQ(modChannelsOfTag(reinterpret_cast<const uint8_t*>(modTagOf(channels))), channels);
  }
  EXPECT_EQ(modTagOf(5), nullptr);
  // The headers end where the order count begins: 31 * 30 + 20 = 950.
  EXPECT_EQ(kModSamples * kModSampleHeaderBytes + kModTitleBytes, kModOrderCountAt);
  EXPECT_EQ(kModOrdersAt + kModOrderSlots, kModTagAt);
  EXPECT_EQ(kModTagAt + 4, kModPatternsAt);
}

}  // namespace
}  // namespace formats
