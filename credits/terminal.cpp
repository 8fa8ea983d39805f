#include "credits/terminal.h"

namespace credits {
namespace {

int cellX(int column) { return 8 + 18 * column; }
int cellY(int row) { return 10 + 34 * row; }
int index(int column, int row) { return column + kTermColumns * row; }

// Into the background picture, and onto the screen unless the liquid
// covers the pixel (its offset lies below its column's top).
void putPixel(TerminalScreen& s, ScreenPixels& screen, int x, int y, uint8_t colour) {
  if (x < 0 || x >= 320 || y < 0 || y >= kSkyRows) return;
  int32_t offset = y * 320 + x;
  s.liquid.background[size_t(offset)] = colour;
  if (offset <= s.liquid.tops[size_t(x / 2)]) screen.put(x, y, colour);
}

void showCursor(TerminalScreen& s) {
  if (s.term.cursorVisible) drawCell(s, cellX(s.term.column), cellY(s.term.row), kGlyphColour);
}

void hideCursor(TerminalScreen& s) {
  if (!s.term.cursorVisible) return;
  uint8_t c = s.term.text[size_t(index(s.term.column, s.term.row))];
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
  const uint8_t* rows = s.term.font ? s.term.font + size_t(g) * 16 : nullptr;
  ScreenPixels screen(s.machine, s.liquid);
  for (int r = 0; r < 16; ++r) {
    uint8_t bits = rows ? rows[r] : 0;
    int py = y + 2 * r;
    for (int i = 0; i < 8; ++i) {
      bool set = bits & (0x80 >> i);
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
  t.glint[i] = t.highlight ? 32 : 0;
  if (++t.column == kTermColumns) {
    t.column = 0;
    t.row = rowDown(t.row);
  }
  showCursor(s);
}

void runCommand(TerminalScreen& s, uint8_t command) {
  Terminal& t = s.term;
  if (command == 'b') t.text[size_t(index(t.column, t.row))] = ' ';
  hideCursor(s);
  switch (command) {
    case '+':
      t.row = rowDown(t.row);
      clearRow(s, t.row);
      t.column = 0;
      break;
    case '-':
      clearRow(s, t.row);
      t.row = rowUp(t.row);
      break;
    case '/':
      t.row = rowDown(t.row);
      t.column = 0;
      break;
    case '\\':
      t.row = rowUp(t.row);
      t.column = 0;
      break;
    case '=':
      t.row = rowUp(t.row);
      clearRow(s, t.row);
      t.column = 0;
      break;
    case '{':
      clearRow(s, t.row);
      t.column = 0;
      break;
    case 'e':
      clearRow(s, t.row);
      break;
    case '<':
      t.column = 0;
      break;
    case '>':
      t.column = kTermColumns - 1;
      break;
    case 'u':
      t.row = rowUp(t.row);
      break;
    case 'd':
      t.row = rowDown(t.row);
      break;
    case 'l':
      t.column = t.column == 0 ? kTermColumns - 1 : t.column - 1;
      break;
    case 'r':
      t.column = t.column == kTermColumns - 1 ? 0 : t.column + 1;
      break;
    case 'h':
      t.column = t.row = 0;
      break;
    case 'H':
      t.column = t.row = 0;
      clearRow(s, 0);
      break;
    case 'c':
      for (int r = 0; r < kTermRows; ++r) clearRow(s, r);
      t.column = t.row = 0;
      break;
    case 'b':
      if (t.column > 0) {
        --t.column;
      } else {
        t.column = kTermColumns - 1;
        t.row = rowUp(t.row);
      }
      break;
    case '1':
      t.cursorVisible = true;
      break;
    case '0':
      t.cursorVisible = false;
      break;
    case 'E':
      t.highlight = true;
      break;
    case 'F':
      t.highlight = false;
      break;
    default:
      break;  // 'P' and unknown commands: only the cursor redraw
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
      if (n <= 8) drawGlyph(s, cellX(i), cellY(r), t.text[size_t(index(i, r))], 201 + 4 * n);
    }
}

void typeStep(TerminalScreen& s, uint32_t tick) {
  Terminal& t = s.term;
  if (tick >= t.glintTime) {
    highlightStep(s);
    t.glintTime += 3;
  }
  if (tick < t.charTime) return;
  size_t start = t.position;
  uint8_t b = 0;
  if (!next(t, b)) return;
  if (b != 0) {
    typeCharacter(s, b);
    t.charTime += 6;
    return;
  }
  uint8_t command = 0;
  if (!next(t, command) || command == 'X') {
    t.position = start;  // the stop pair (or a stream cut short) holds for ever
    return;
  }
  if (command == 'W') {
    uint8_t n = 0;
    if (!next(t, n)) {
      t.position = start;
      return;
    }
    t.charTime += 5u * n;
    return;
  }
  if (command == 'Q') {
    uint8_t n = 0;
    if (!next(t, n)) {
      t.position = start;
      return;
    }
    for (int item = 0; item < n; ++item) {
      uint8_t c = 0;
      if (!next(t, c)) break;
      if (c != 0) {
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
