// The credits terminal's text stream and font, written by the content
// generators and compiled into the credits program. In the stream a byte
// 1..255 is a character to type at the cursor (a pass of 6 ticks) and 0 is
// followed by a command byte. The terminal has 3 rows of 17 cells and wraps
// its cursor from the last cell of a row to the next row (the last row to
// the first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

constexpr int kTerminalColumns = 17;
constexpr int kTerminalRows = 3;

// The terminal's font: 256 glyphs of 16 rows, a byte a row, the leftmost
// of its 8 dots in bit 7.
constexpr int kTerminalGlyphRows = 16;
constexpr int kTerminalGlyphDots = 8;
constexpr int kTerminalFontBytes = 256 * kTerminalGlyphRows;
constexpr size_t terminalGlyphRow(int glyph, int row) {
  return size_t(glyph) * kTerminalGlyphRows + size_t(row);
}
constexpr uint8_t terminalDotBit(int dot) { return uint8_t(0x80 >> dot); }
constexpr bool terminalDotSet(uint8_t rowBits, int dot) {
  return (rowBits & terminalDotBit(dot)) != 0;
}

// The byte that starts a command.
constexpr uint8_t kTextCommand = 0;

// The commands. Wait, block and stop take the stream's next bytes; the
// others move the cursor or change what the terminal shows, in one pass.
enum TextCommand : uint8_t {
  kCommandNewRow = '+',      // next row, cleared, column 0
  kCommandClearRowUp = '-',  // clear this row, then the row above
  kCommandNextRow = '/',     // next row, column 0
  kCommandRowUp = '\\',      // the row above, column 0
  kCommandClearAbove = '=',  // the row above, cleared, column 0
  kCommandClearRow = '{',    // clear this row, column 0
  kCommandEraseRow = 'e',    // clear this row, the cursor stays
  kCommandRowStart = '<',    // column 0
  kCommandRowEnd = '>',      // the last column
  kCommandUp = 'u',          // the row above
  kCommandDown = 'd',        // the row below
  kCommandLeft = 'l',        // one column left, wrapping in the row
  kCommandRight = 'r',       // one column right, wrapping in the row
  kCommandHome = 'h',        // row 0, column 0
  kCommandClearHome = 'H',   // row 0 cleared, row 0, column 0
  kCommandClearAll = 'c',    // every row cleared, row 0, column 0
  kCommandBackspace = 'b',   // blank this cell, then one cell back
  kCommandCursorOn = '1',
  kCommandCursorOff = '0',
  kCommandGlintOn = 'E',  // what is typed from here glints
  kCommandGlintOff = 'F',
  kCommandPause = 'P',  // a pass that only redraws the cursor
  kCommandWait = 'W',   // + n: the next item waits 5 x n ticks
  kCommandBlock = 'Q',  // + n: the next n items in one pass
  kCommandStop = 'X',   // the stream ends here and holds
};

// A command of the list above: the terminal takes any other byte as a pass
// that only redraws the cursor, so a generator must write none.
constexpr bool knownTextCommand(uint8_t c) {
  switch (c) {
    case kCommandNewRow:
    case kCommandClearRowUp:
    case kCommandNextRow:
    case kCommandRowUp:
    case kCommandClearAbove:
    case kCommandClearRow:
    case kCommandEraseRow:
    case kCommandRowStart:
    case kCommandRowEnd:
    case kCommandUp:
    case kCommandDown:
    case kCommandLeft:
    case kCommandRight:
    case kCommandHome:
    case kCommandClearHome:
    case kCommandClearAll:
    case kCommandBackspace:
    case kCommandCursorOn:
    case kCommandCursorOff:
    case kCommandGlintOn:
    case kCommandGlintOff:
    case kCommandPause:
    case kCommandWait:
    case kCommandBlock:
    case kCommandStop:
      return true;
    default:
      return false;
  }
}

}  // namespace formats
