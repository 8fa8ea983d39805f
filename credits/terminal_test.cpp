/*
 * Drives the credits terminal piece by piece and through its timed pass, then compares the text
 * grid, cursor, timers, screen pixels and background picture with worked-out values. The fixture
 * paints the sky, copies it to video memory and renders the liquid before a test draws. Tests
 * begin with a reset; those that play a stream then set it and start the typing times before
 * stepping. The test font has so few dots that single pixels tell what was drawn.
 */
#include "credits/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "credits/credits_fixture_testing.h"

namespace credits {
namespace {

// A font in which every glyph has its top-left dot and nothing else, except
// glyph 'M': every dot set.
std::vector<uint8_t> testFont() {
  std::vector<uint8_t> f(256 * 16, 0);
  for (int g = 0; g < 256; ++g) f[size_t(g) * 16] = 0x80;
  // 'M' is 77, so its rows are bytes 1232 to 1247.
  for (int r = 0; r < 16; ++r) f['M' * 16 + r] = 0xFF;
  return f;
}

class TerminalTest : public testing::CreditsFixture {
 protected:
  TerminalTest() {
    resetLiquid(liquid);
    fillBackground(liquid);
    // The terminal later writes only its own cells, so the sky around them has to be on the screen
    // beforehand.
    machine().writeBlock(0xA0000, liquid.background.data(), uint32_t(liquid.background.size()));
    renderLiquid(machine(), liquid);
    term.font = font.data();
  }
  void setStream(const std::vector<uint8_t>& bytes) {
    // Kept in a member because the terminal holds only a pointer; the position is set back here
    // because resetTerminal leaves it alone.
    stream = bytes;
    term.stream = stream.data();
    term.streamSize = stream.size();
    term.position = 0;
  }
  std::string row(int r) {
    return std::string(term.text.begin() + 17 * r, term.text.begin() + 17 * r + 17);
  }
  // Screen colour of the top-left dot of a cell.
  uint8_t dot(int column, int r) { return pixel(8 + 18 * column, 10 + 34 * r); }
  std::vector<uint8_t> screenAndSky() {
    std::vector<uint8_t> out(320 * 115);
    machine().readBlock(0xA0000, out.data(), uint32_t(out.size()));
    out.insert(out.end(), liquid.background.begin(), liquid.background.end());
    return out;
  }
  TerminalScreen screen() { return {machine(), liquid, term}; }

  std::vector<uint8_t> font = testFont();
  std::vector<uint8_t> stream;
  Liquid liquid;
  Terminal term;
};

TEST_F(TerminalTest, ResetClearsTheTextAndShowsTheCursor) {
  TerminalScreen s = screen();
  resetTerminal(s);
  EXPECT_EQ(row(0) + row(1) + row(2), std::string(51, ' '));
  EXPECT_TRUE(term.cursorVisible);
  // The cursor: cell drawn with 201 + r on even columns, sky on odd.
  EXPECT_EQ(pixel(8, 10), 201);
  EXPECT_EQ(pixel(9, 10), 11);
  EXPECT_EQ(pixel(8, 12), 202);
  EXPECT_EQ(pixel(8, 11), 12);  // odd rows keep the sky
  EXPECT_EQ(liquid.background[10 * 320 + 8], 201);
}

TEST_F(TerminalTest, ABlockOfSeventeenFillsARowInOnePass) {
  TerminalScreen s = screen();
  resetTerminal(s);
  // A block of 17 items; 'Z' lies outside it and has to wait for the next due time, 100 + 6.
  std::vector<uint8_t> q = {0, 'Q', 17};
  std::string line = "ABCDEFGHIJKLMNOPQ";
  q.insert(q.end(), line.begin(), line.end());
  q.push_back('Z');
  setStream(q);
  startTyping(s, 100);
  typeStep(s, 100);
  EXPECT_EQ(row(0), line);
  EXPECT_EQ(term.charTime, 106u);
  EXPECT_EQ(term.row, 1);
  EXPECT_EQ(term.column, 0);
  typeStep(s, 105);  // before charTime: nothing
  EXPECT_EQ(row(1)[0], ' ');
  typeStep(s, 106);
  EXPECT_EQ(row(1)[0], 'Z');
}

TEST_F(TerminalTest, SlidingBlocksMoveALineAcross) {
  TerminalScreen s = screen();
  resetTerminal(s);
  std::vector<uint8_t> q;
  for (int shift = 3; shift >= 1; --shift) {
    std::string window = std::string(size_t(shift), ' ') + "HI";
    window.resize(17, ' ');
    // 18 items: the row-up pair counts as one and the 17 characters follow. From row 0 the pair
    // wraps to row 2, and the full line wraps back to row 0, so each block overwrites the same
    // row.
    q.insert(q.end(), {0, 'Q', 18, 0, '\\'});
    q.insert(q.end(), window.begin(), window.end());
  }
  setStream(q);
  startTyping(s, 0);
  for (uint32_t t = 0; t < 18; t += 6) typeStep(s, t);
  EXPECT_EQ(row(2), " HI" + std::string(14, ' '));
}

TEST_F(TerminalTest, TypingWrapsToTheTopWithoutClearing) {
  TerminalScreen s = screen();
  resetTerminal(s);
  // 51 is 3 rows of 17, which brings the cursor back to the top left.
  for (int i = 0; i < 51; ++i) typeCharacter(s, 'a');
  EXPECT_EQ(term.row, 0);
  EXPECT_EQ(term.column, 0);
  typeCharacter(s, 'b');
  EXPECT_EQ(row(0), "b" + std::string(16, 'a'));
  EXPECT_EQ(row(2), std::string(17, 'a'));
}

TEST_F(TerminalTest, CommandsMoveAndClearAsTheirTableSays) {
  struct Case {
    const char* name;
    int column, row;  // cursor before
    uint8_t command;
    int wantColumn, wantRow;
    std::string cleared;  // rows expected blank afterwards, e.g. "02"
  };
  const Case cases[] = {
      {"+ wraps down", 5, 2, '+', 0, 0, "0"},   {"- clears, then up", 5, 0, '-', 5, 2, "0"},
      {"/ down", 5, 2, '/', 0, 0, ""},          {"\\ up", 5, 0, '\\', 0, 2, ""},
      {"= up and clear", 5, 0, '=', 0, 2, "2"}, {"{ clear row", 5, 1, '{', 0, 1, "1"},
      {"e clear row", 5, 1, 'e', 5, 1, "1"},    {"< column 0", 5, 1, '<', 0, 1, ""},
      {"> column 16", 5, 1, '>', 16, 1, ""},    {"u wraps up", 5, 0, 'u', 5, 2, ""},
      {"d wraps down", 5, 2, 'd', 5, 0, ""},    {"l wraps left", 0, 1, 'l', 16, 1, ""},
      {"r wraps right", 16, 1, 'r', 0, 1, ""},  {"h home", 5, 2, 'h', 0, 0, ""},
      {"H home, clear", 5, 2, 'H', 0, 0, "0"},  {"c clear all", 5, 2, 'c', 0, 0, "012"},
      {"b at home", 0, 0, 'b', 16, 2, ""},      {"b mid row", 5, 1, 'b', 4, 1, ""},
      {"P nothing", 5, 1, 'P', 5, 1, ""},       {"unknown", 5, 1, '?', 5, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalScreen s = screen();
    resetTerminal(s);
    for (int i = 0; i < 51; ++i) typeCharacter(s, 'M');
    // Placed by hand, without drawing; the command then hides the cursor at this new place.
    term.column = c.column;
    term.row = c.row;
    runCommand(s, c.command);
    EXPECT_EQ(term.column, c.wantColumn);
    EXPECT_EQ(term.row, c.wantRow);
    for (int r = 0; r < 3; ++r) {
      bool blank = c.cleared.find(char('0' + r)) != std::string::npos;
      std::string want = blank ? std::string(17, ' ') : std::string(17, 'M');
      // Backspace blanks the cell the cursor was on before it moves.
      if (c.command == 'b' && r == c.row) want[size_t(c.column)] = ' ';
      EXPECT_EQ(row(r), want) << "row " << r;
      // A cleared cell shows the sky again on screen and in the sky picture.
      if (blank) {
        // Column 3 is not a final cursor column of any case, so this pixel, x 64, cannot be the
        // cursor's. Sky in the three rows is 11, 45 and 79.
        EXPECT_EQ(pixel(8 + 18 * 3 + 2, 10 + 34 * r), 10 + 34 * r + 1);
      }
    }
  }
}

TEST_F(TerminalTest, WithTheCursorHiddenMovesDrawNothing) {
  TerminalScreen s = screen();
  resetTerminal(s);
  typeCharacter(s, 'M');
  // Switching the cursor off also restores the cell under it, so the snapshot holds no cursor.
  runCommand(s, '0');
  std::vector<uint8_t> before = screenAndSky();
  for (uint8_t c : {'<', '>', 'u', 'd', 'l', 'r', 'h', '/', '\\', 'P'}) runCommand(s, c);
  EXPECT_EQ(screenAndSky(), before);
}

TEST_F(TerminalTest, AGlintStartsAtTheTwentyFourthStepAndEndsAtTheThirtySecond) {
  TerminalScreen s = screen();
  resetTerminal(s);
  runCommand(s, '0');
  runCommand(s, 'E');
  typeCharacter(s, 'A');
  ASSERT_EQ(dot(0, 0), 201);
  for (int step = 1; step <= 32; ++step) {
    highlightStep(s);
    // Step 24 leaves 8 and gives 233, step 31 leaves 1 and gives 205, and step 32 gives the plain
    // 201.
    int n = 32 - step;
    int want = n <= 8 ? 201 + 4 * n : 201;
    ASSERT_EQ(dot(0, 0), want) << "step " << step;
  }
  EXPECT_EQ(term.glint[0], 0);
  highlightStep(s);
  EXPECT_EQ(dot(0, 0), 201);
}

TEST_F(TerminalTest, PairsInsideABlockOnlyRedrawTheCursor) {
  TerminalScreen s = screen();
  resetTerminal(s);
  // The four items are the X pair, 'A', the W pair and the inner Q pair, so 'B' is left for tick
  // 6. Neither W nor Q takes a count byte inside a block.
  setStream({0, 'Q', 4, 0, 'X', 'A', 0, 'W', 0, 'Q', 'B'});
  startTyping(s, 0);
  typeStep(s, 0);
  EXPECT_EQ(row(0).substr(0, 2), "A ");
  EXPECT_EQ(term.charTime, 6u);
  typeStep(s, 6);
  EXPECT_EQ(row(0).substr(0, 2), "AB");
}

TEST_F(TerminalTest, StopWaitAndACutStreamHoldTheirPlace) {
  TerminalScreen s = screen();
  resetTerminal(s);
  setStream({'A', 0, 'W', 4, 'B', 0, 'X', 'C'});
  startTyping(s, 0);
  typeStep(s, 0);  // A
  typeStep(s, 6);  // wait 20 ticks
  EXPECT_EQ(term.charTime, 26u);
  typeStep(s, 25);
  EXPECT_EQ(row(0)[1], ' ');
  typeStep(s, 26);  // B
  for (uint32_t t = 32; t < 100; ++t) typeStep(s, t);
  EXPECT_EQ(row(0).substr(0, 3), "AB ");
  // The stop pair sits at bytes 5 and 6; the position goes back to 5 and 'C' is not reached.
  EXPECT_EQ(term.position, 5u);
  // Streams that end inside an item never read past their end.
  for (const std::vector<uint8_t>& cut :
       {std::vector<uint8_t>{0}, {0, 'W'}, {0, 'Q', 5, 'x'}, {}}) {
    resetTerminal(s);
    setStream(cut);
    startTyping(s, 0);
    for (uint32_t t = 0; t < 40; ++t) typeStep(s, t);
    EXPECT_LE(term.position, cut.size());
  }
}

TEST_F(TerminalTest, LettersUnderTheLiquidGoOnlyIntoTheSkyPicture) {
  TerminalScreen s = screen();
  resetTerminal(s);
  runCommand(s, '0');
  // The liquid covers column pair 4 (x 8, 9) up to row 5.
  liquid.tops[4] = 5 * 320 + 8;
  // 117 is a marker colour. The pixel's offset 3208 lies below the top at 1608, so only the
  // background may change.
  machine().write8(0xA0000 + 10 * 320 + 8, 117);
  drawGlyph(s, 8, 10, 'M', 201);
  EXPECT_EQ(pixel(8, 10), 117);
  EXPECT_EQ(liquid.background[10 * 320 + 8], 201);
  EXPECT_EQ(pixel(10, 10), 201);  // the next column pair is open sky
  EXPECT_EQ(pixel(11, 10), 11);   // odd pixels stay as they were
}

}  // namespace
}  // namespace credits
