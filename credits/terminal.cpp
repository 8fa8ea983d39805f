/*
 * Plays a byte stream as typing on a small text grid drawn into the sky above the liquid. A timed
 * pass takes at most one item from the stream, which is a character, a command pair, a wait or a
 * block, and hands it to the typing or command code; a separate timer fades the glints. The text
 * array and the picture must agree, because erasing skips cells whose text is a space and hiding
 * the cursor redraws a cell from its text. The cursor is therefore lifted before a command clears
 * or moves, and drawn again after it.
 */
#include "credits/terminal.h"

namespace credits {
namespace {

// A cell is 16 pixels wide at a pitch of 18, so column 16 starts at x 296 and ends at 311.
int cellX(int column) { return 8 + 18 * column; }
int cellY(int row) { return 10 + 34 * row; }
int index(int column, int row) { return column + kTermColumns * row; }

// Into the background picture, and onto the screen unless the liquid
// covers the pixel (its offset lies below its column's top).
void putPixel(TerminalScreen& s, ScreenPixels& screen, int x, int y, uint8_t colour) {
  if (x < 0 || x >= 320 || y < 0 || y >= kSkyRows) return;
  int32_t offset = y * 320 + x;
  s.liquid.background[size_t(offset)] = colour;
  // One top serves two pixel columns, hence x / 2; a pixel exactly at the top's offset still
  // counts as open sky.
  if (offset <= s.liquid.tops[size_t(x / 2)]) screen.put(x, y, colour);
}

void showCursor(TerminalScreen& s) {
  if (s.term.cursorVisible) drawCell(s, cellX(s.term.column), cellY(s.term.row), kGlyphColour);
}

void hideCursor(TerminalScreen& s) {
  if (!s.term.cursorVisible) return;
  uint8_t c = s.term.text[size_t(index(s.term.column, s.term.row))];
  // A space is painted as bare sky, so it does not depend on what the font holds for that code.
  if (c == ' ')
    drawCell(s, cellX(s.term.column), cellY(s.term.row), 0);
  else
    drawGlyph(s, cellX(s.term.column), cellY(s.term.row), c, kGlyphColour);
}

void clearRow(TerminalScreen& s, int row) {
  for (int i = 0; i < kTermColumns; ++i) {
    uint8_t& c = s.term.text[size_t(index(i, row))];
    if (c == ' ') continue;
    drawCell(s, cellX(i), cellY(row), 0);
    c = ' ';
  }
}

int rowDown(int row) { return row == kTermRows - 1 ? 0 : row + 1; }
int rowUp(int row) { return row == 0 ? kTermRows - 1 : row - 1; }

// The next stream byte; past the end the stream reads as its stop pair.
bool next(Terminal& t, uint8_t& b) {
  if (t.position >= t.streamSize) return false;
  b = t.stream[t.position++];
  return true;
}

}  // namespace

void drawGlyph(TerminalScreen& s, int x, int y, uint8_t g, int colour) {
  // Without a font every dot counts as unset, and the glyph comes out as sky.
  const uint8_t* rows = s.term.font ? s.term.font + formats::terminalGlyphRow(g, 0) : nullptr;
  ScreenPixels screen(s.machine, s.liquid);
  for (int r = 0; r < formats::kTerminalGlyphRows; ++r) {
    uint8_t bits = rows ? rows[r] : 0;
    int py = y + 2 * r;
    for (int i = 0; i < formats::kTerminalGlyphDots; ++i) {
      bool set = formats::terminalDotSet(bits, i);
      putPixel(s, screen, x + 2 * i, py, uint8_t(set ? colour + r : py + 1));
    }
  }
}

void drawCell(TerminalScreen& s, int x, int y, int colour) {
  ScreenPixels screen(s.machine, s.liquid);
  for (int r = 0; r < 16; ++r) {
    int py = y + 2 * r;
    uint8_t sky = uint8_t(py + 1);
    for (int i = 0; i < 8; ++i) {
      // Colour 0 stands for erasing; any other value colours only the even pixels, the same ones a
      // glyph uses, so a glyph drawn later covers the cursor completely.
      putPixel(s, screen, x + 2 * i, py, colour ? uint8_t(colour + r) : sky);
      putPixel(s, screen, x + 2 * i + 1, py, sky);
    }
  }
}

void resetTerminal(TerminalScreen& s) {
  Terminal& t = s.term;
  t.column = t.row = 0;
  t.text.fill(' ');
  t.highlight = false;
  t.glint.fill(0);
  t.cursorVisible = true;
  showCursor(s);
}

void startTyping(TerminalScreen& s, uint32_t tick) { s.term.charTime = s.term.glintTime = tick; }

void typeCharacter(TerminalScreen& s, uint8_t b) {
  Terminal& t = s.term;
  size_t i = size_t(index(t.column, t.row));
  t.text[i] = b;
  drawGlyph(s, cellX(t.column), cellY(t.row), b, kGlyphColour);
  // Writing 0 also cancels a glint left by the cell's previous character.
  t.glint[i] = t.highlight ? 32 : 0;
  if (++t.column == kTermColumns) {
    t.column = 0;
    t.row = rowDown(t.row);
  }
  showCursor(s);
}

void runCommand(TerminalScreen& s, uint8_t command) {
  Terminal& t = s.term;
  // Blanked first so that hiding the cursor paints sky instead of the old letter. The character
  // removed is the one under the cursor, not the one to its left.
  if (command == formats::kCommandBackspace) t.text[size_t(index(t.column, t.row))] = ' ';
  hideCursor(s);
  switch (command) {
    case formats::kCommandNewRow:
      t.row = rowDown(t.row);
      clearRow(s, t.row);
      t.column = 0;
      break;
    case formats::kCommandClearRowUp:
      clearRow(s, t.row);
      t.row = rowUp(t.row);
      break;
    case formats::kCommandNextRow:
      t.row = rowDown(t.row);
      t.column = 0;
      break;
    case formats::kCommandRowUp:
      t.row = rowUp(t.row);
      t.column = 0;
      break;
    case formats::kCommandClearAbove:
      t.row = rowUp(t.row);
      clearRow(s, t.row);
      t.column = 0;
      break;
    case formats::kCommandClearRow:
      clearRow(s, t.row);
      t.column = 0;
      break;
    case formats::kCommandEraseRow:
      clearRow(s, t.row);
      break;
    case formats::kCommandRowStart:
      t.column = 0;
      break;
    case formats::kCommandRowEnd:
      t.column = kTermColumns - 1;
      break;
    case formats::kCommandUp:
      t.row = rowUp(t.row);
      break;
    case formats::kCommandDown:
      t.row = rowDown(t.row);
      break;
    case formats::kCommandLeft:
      t.column = t.column == 0 ? kTermColumns - 1 : t.column - 1;
      break;
    case formats::kCommandRight:
      t.column = t.column == kTermColumns - 1 ? 0 : t.column + 1;
      break;
    case formats::kCommandHome:
      t.column = t.row = 0;
      break;
    case formats::kCommandClearHome:
      t.column = t.row = 0;
      clearRow(s, 0);
      break;
    case formats::kCommandClearAll:
      for (int r = 0; r < kTermRows; ++r) clearRow(s, r);
      t.column = t.row = 0;
      break;
    case formats::kCommandBackspace:
      if (t.column > 0) {
        --t.column;
      } else {
        t.column = kTermColumns - 1;
        t.row = rowUp(t.row);
      }
      break;
    case formats::kCommandCursorOn:
      t.cursorVisible = true;
      break;
    case formats::kCommandCursorOff:
      t.cursorVisible = false;
      break;
    case formats::kCommandGlintOn:
      t.highlight = true;
      break;
    case formats::kCommandGlintOff:
      t.highlight = false;
      break;
    default:
      break;  // kCommandPause and unknown commands: only the cursor redraw
  }
  showCursor(s);
}

void highlightStep(TerminalScreen& s) {
  Terminal& t = s.term;
  for (int r = 0; r < kTermRows; ++r)
    for (int i = 0; i < kTermColumns; ++i) {
      uint8_t& n = t.glint[size_t(index(i, r))];
      if (n == 0) continue;
      --n;
      // Nothing is drawn for the first 23 steps; then the colour base falls from 233 at n = 8 to
      // 201 at 0, which is the normal glyph colour.
      if (n <= 8) drawGlyph(s, cellX(i), cellY(r), t.text[size_t(index(i, r))], 201 + 4 * n);
    }
}

void typeStep(TerminalScreen& s, uint32_t tick) {
  Terminal& t = s.term;
  if (tick >= t.glintTime) {
    highlightStep(s);
    // Added to the due time, not to the tick, so late passes catch up instead of slowing the
    // rhythm.
    t.glintTime += 3;
  }
  if (tick < t.charTime) return;
  size_t start = t.position;
  uint8_t b = 0;
  if (!next(t, b)) return;
  if (b != formats::kTextCommand) {
    typeCharacter(s, b);
    t.charTime += 6;
    return;
  }
  uint8_t command = 0;
  if (!next(t, command) || command == formats::kCommandStop) {
    t.position = start;  // the stop pair (or a stream cut short) holds for ever
    return;
  }
  if (command == formats::kCommandWait) {
    uint8_t n = 0;
    if (!next(t, n)) {
      t.position = start;
      return;
    }
    // A count of 4 holds typing for 20 ticks, and the largest, 255, for 1275.
    t.charTime += 5u * n;
    return;
  }
  if (command == formats::kCommandBlock) {
    uint8_t n = 0;
    if (!next(t, n)) {
      t.position = start;
      return;
    }
    // A command pair counts as one item. A wait, stop or block pair inside is not obeyed here: it
    // reaches runCommand's default case and only redraws the cursor.
    for (int item = 0; item < n; ++item) {
      uint8_t c = 0;
      if (!next(t, c)) break;
      if (c != formats::kTextCommand) {
        typeCharacter(s, c);
      } else {
        uint8_t inner = 0;
        if (!next(t, inner)) break;
        runCommand(s, inner);
      }
    }
    t.charTime += 6;
    return;
  }
  runCommand(s, command);
  t.charTime += 6;
}

}  // namespace credits
