// The stored word bitmaps (the generator's, compiled in) pressed into the
// liquid by the effect's own stamp: each presses exactly the cells whose
// bits the format sets.
#include <gtest/gtest.h>

#include "credits/liquid.h"
#include "credits/stored_data.h"
#include "formats/credits_words_format.h"

namespace credits {
namespace {

TEST(StoredWords, StampPressesExactlyTheCellsTheBitmapSets) {
  ASSERT_EQ(storedWordCount(), formats::kCreditsWordCount);
  for (int k = 0; k < storedWordCount(); ++k) {
    SCOPED_TRACE(k);
    Liquid liquid;
    liquid.wordBitmaps = storedWordBitmaps();
    liquid.wordCount = storedWordCount();
    stampBitmap(liquid, k, -80);
    const uint8_t* bits = storedWordBitmaps() + size_t(k) * formats::kCreditsWordBytes;
    int pressed = 0;
    for (int row = 0; row < kFieldRows; ++row)
      for (int cell = 0; cell < kFieldCells; ++cell) {
        const bool set = formats::creditsWordBitSet(bits, formats::creditsWordBit(row, cell));
        const int16_t h = liquid.newest()[row * kFieldCells + cell];
        ASSERT_EQ(h, set ? -80 : 0) << "row " << row << " cell " << cell;
        pressed += set;
      }
    EXPECT_GT(pressed, 50) << "a word has ink";
  }
}

}  // namespace
}  // namespace credits
