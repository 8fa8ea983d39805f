/*
 * Checks the generated credits data by its content: known palette entries, set bits in the glyphs
 * and words, and the grammar and timing of the text stream. The stream test is a small interpreter
 * that walks the bytes and carries a clock, a column and a wrap flag from item to item. It
 * recomputes the time from the bytes alone, so it also checks the waits the generator put in.
 */
#include "content/credits_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "formats/credits_text_format.h"

namespace content {
namespace {

std::array<int, 3> entry(const Bytes& pal, int e) {
  return {pal[size_t(e) * 3], pal[size_t(e) * 3 + 1], pal[size_t(e) * 3 + 2]};
}

TEST(CreditsData, PaletteKeepsTheBandsTheEffectsRelyOn) {
  Bytes pal = creditsPalette();
  ASSERT_EQ(pal.size(), 768u);
  for (uint8_t v : pal) ASSERT_LE(v, 63);
  struct Case {
    int entry;
    std::array<int, 3> rgb;
  };
  // The cases sit on the edges of the bands, such as 114 and 115 or 200 and 201, where a ramp one
  // entry too long or too short shows up.
  for (Case c :
       {Case{0, {0, 0, 0}}, Case{1, {0, 0, 12}}, Case{75, {0, 4, 63}}, Case{114, {63, 0, 63}},
        Case{115, {37, 0, 28}}, Case{200, {63, 53, 12}}, Case{201, {37, 9, 39}},
        Case{216, {63, 63, 63}}, Case{233, {37, 9, 39}}, Case{234, {37, 9, 39}},
        Case{249, {63, 63, 63}}, Case{250, {0, 0, 0}}, Case{255, {0, 0, 0}}})
    EXPECT_EQ(entry(pal, c.entry), c.rgb) << c.entry;
  // The glyph ramp brightens row by row: every component never falls.
  for (int e = 202; e <= 216; ++e)
    for (int k = 0; k < 3; ++k) EXPECT_GE(pal[size_t(e) * 3 + k], pal[size_t(e - 1) * 3 + k]);
}

TEST(CreditsData, FontAndWordsHaveInk) {
  Bytes font = creditsFont();
  ASSERT_EQ(font.size(), size_t(formats::kTerminalFontBytes));
  auto ink = [&](int g) {
    int n = 0;
    for (int r = 0; r < formats::kTerminalGlyphRows; ++r)
      n += __builtin_popcount(font[formats::terminalGlyphRow(g, r)]);
    return n;
  };
  // The generator starts at code 33, so the space keeps its zero rows.
  EXPECT_EQ(ink(' '), 0);
  for (char c : std::string("AMW gy09!:"))
    if (c != ' ') {
      EXPECT_GT(ink(uint8_t(c)), 8) << c;
    }
  Bytes words = creditsWordBitmaps();
  ASSERT_EQ(words.size(), size_t(kCreditsWordCount) * kCreditsWordBytes);
  for (int k = 0; k < kCreditsWordCount; ++k) {
    int bits = 0;
    for (int i = 0; i < kCreditsWordBytes; ++i)
      bits += __builtin_popcount(words[size_t(k) * kCreditsWordBytes + i]);
    // A word has 160 x 85 = 13600 cells, so this asks for about 3% of them.
    EXPECT_GT(bits, 400) << "word " << k;
  }
}

// Reads the stream as the terminal does, with the tick of every item when
// typing starts at tick 150 and keeps up with the ticks.
TEST(CreditsData, TextStreamIsWellFormedAndStopsBeforeTheScriptEnds) {
  Bytes s = creditsTextStream();
  int32_t time = 150;
  size_t i = 0;
  bool stopped = false;
  int typed = 0;
  int column = 0;        // outside blocks, for the check below
  bool wrapped = false;  // the last character filled its row
  while (i < s.size() && !stopped) {
    if (s[i] != 0) {
      ++typed;
      ++i;
      time += 6;
      column = (column + 1) % formats::kTerminalColumns;
      wrapped = column == 0;
      continue;
    }
    ASSERT_LT(i + 1, s.size());
    uint8_t command = s[i + 1];
    i += 2;
    ASSERT_TRUE(formats::knownTextCommand(command)) << "command " << int(command) << " at " << i;
    if (command == formats::kCommandStop) {
      stopped = true;
    } else if (command == formats::kCommandWait) {
      ASSERT_LT(i, s.size());
      time += 5 * s[i++];
    } else if (command == formats::kCommandBlock) {
      ASSERT_LT(i, s.size());
      int n = s[i++];
      // The count is in items, not bytes: a sliding block announces 18, a row-up and 17
      // characters, but takes 19 bytes. The whole block costs one 6-tick step.
      for (int item = 0; item < n; ++item) {
        ASSERT_LT(i, s.size());
        if (s[i++] == 0) {
          ASSERT_LT(i, s.size());
          uint8_t inner = s[i++];
          EXPECT_TRUE(formats::knownTextCommand(inner) && inner != formats::kCommandStop &&
                      inner != formats::kCommandWait && inner != formats::kCommandBlock);
        }
      }
      time += 6;
    } else {
      // A row-down right after a full row would skip a row of the page.
      EXPECT_FALSE(wrapped && command == formats::kCommandNextRow) << "at byte " << i;
      using namespace formats;
      for (uint8_t toColumn0 :
           {kCommandNewRow, kCommandNextRow, kCommandRowUp, kCommandClearAbove, kCommandClearRow,
            kCommandRowStart, kCommandHome, kCommandClearHome, kCommandClearAll})
        if (command == toColumn0) column = 0;
      // Adding a row's width less one keeps the value from going negative: with 17 columns, 0
      // becomes 16.
      if (command == formats::kCommandBackspace)
        column = (column + formats::kTerminalColumns - 1) % formats::kTerminalColumns;
      // Glint switches keep the flag, so a full line, glint off and then a row-down is still
      // caught.
      if (command != formats::kCommandGlintOn && command != formats::kCommandGlintOff)
        wrapped = false;
      time += 6;
    }
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(i, s.size());  // the stop pair is last
  EXPECT_GT(typed, 1000);
  // The generator pads to tick 12600, then adds 102 ticks of page, 500 of pause and 48 of closing
  // text. That ends near 13250 if the earlier text is on time, leaving about 140 ticks to spare.
  EXPECT_LT(time, 13394);
  EXPECT_GT(time, 12000);
}

}  // namespace
}  // namespace content
