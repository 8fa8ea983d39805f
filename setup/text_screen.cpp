/*
 * Draws by writing character and attribute pairs to text memory, and scrolls by reprogramming the
 * CRTC instead of moving the text. The title page is built once and copied to wherever a
 * transition needs it. scrollIn and scrollOut keep a copy at rows 25 to 49 with blank rows around
 * it and pass the positions of the scroll table to setScroll one by one. Items, status and
 * viscosity lines go through putText, which cuts them at the right edge.
 */
#include "setup/text_screen.h"

#include <algorithm>
#include <string>

#include "setup/config.h"

namespace setup {

namespace {

constexpr uint8_t kGreen = 0x02;
constexpr uint8_t kLine = 0xC4;
constexpr uint8_t kDoubleLine = 0xCD;
constexpr uint8_t kCentredDot = 0xFA;

std::array<uint8_t, kTitleBytes> makeTitleScreen() {
  std::array<uint8_t, kTitleBytes> s{};
  for (int i = 0; i < kTitleBytes; i += 2) {
    s[i] = ' ';
    s[i + 1] = kGreen;
  }
  auto put = [&s](int row, int column, uint8_t ch, uint8_t attribute) {
    s[row * kRowBytes + column * 2] = ch;
    s[row * kRowBytes + column * 2 + 1] = attribute;
  };
  auto span = [&put](int row, int first, int last, uint8_t ch) {
    for (int c = first; c <= last; ++c) put(row, c, ch, kGreen);
  };
  span(1, 30, 32, kLine);
  span(1, 33, 43, kDoubleLine);
  span(1, 44, 46, kLine);
  span(2, 23, 27, kLine);
  span(2, 49, 52, kLine);
  const std::string name = "LUMENFLARE";
  for (size_t i = 0; i < name.size(); ++i) {
    // Letters take every other column from 29 and dots the ones between, so ten letters end at
    // column 47 with no dot after the last.
    put(2, 29 + int(i) * 2, uint8_t(name[i]), 0x0E);
    if (i + 1 < name.size()) put(2, 30 + int(i) * 2, kCentredDot, 0x0E);
  }
  span(3, 30, 46, kLine);
  const std::string by = "by Orbisk";
  for (size_t i = 0; i < by.size(); ++i) {
    put(4, 34 + int(i), uint8_t(by[i]), by[i] == 'O' ? 0x0A : kGreen);
  }
  const std::string chosen = "Chosen configuration:";
  for (size_t i = 0; i < chosen.size(); ++i) put(21, 1 + int(i), uint8_t(chosen[i]), kGreen);
  return s;
}

uint32_t cellAddress(int row, int column) {
  // Row 22, column 3 gives B8000h + 3520 + 6 = B8DC6h.
  return kTextMemory + uint32_t(row) * kRowBytes + uint32_t(column) * 2;
}

}  // namespace

const std::array<uint8_t, kTitleBytes>& titleScreen() {
  static const std::array<uint8_t, kTitleBytes> screen = makeTitleScreen();
  return screen;
}

std::vector<int> buildScrollTable() {
  std::vector<int> t{400};
  for (int k = 1;; ++k) {
    // The step grows by one every five entries: k = 1 to 5 repeat 400 and k = 6 gives 399. After
    // 10, k = 66 would subtract 13 and fall below 0, which ends the table.
    const int next = t.back() - (k - 1) / 5;
    if (next <= 0) break;
    t.push_back(next);
  }
  return t;
}

void TextScreen::putText(int row, int column, std::string_view text, uint8_t attribute) {
  // Also keeps the subtraction below from going negative, which would turn into a huge size_t.
  if (column >= kTextColumns) return;
  const size_t n = std::min(text.size(), size_t(kTextColumns - column));
  std::vector<uint8_t> cells(n * 2);
  for (size_t i = 0; i < n; ++i) {
    cells[i * 2] = uint8_t(text[i]);
    cells[i * 2 + 1] = attribute;
  }
  if (n) pc_.writeBlock(cellAddress(row, column), cells.data(), uint32_t(cells.size()));
}

void TextScreen::fillRow(int row, int column, uint8_t character, uint8_t attribute) {
  if (column >= kTextColumns) return;
  putText(row, column, std::string(size_t(kTextColumns - column), char(character)), attribute);
}

void TextScreen::zeroRows(int first, int last) {
  pc_.fillBlock(cellAddress(first, 0), 0, uint32_t(last - first + 1) * kRowBytes);
}

void TextScreen::copyTitle(int firstRow) {
  pc_.writeBlock(cellAddress(firstRow, 0), titleScreen().data(), kTitleBytes);
}

void TextScreen::waitRetrace(bool inRetrace) {
  // Input status 1, bit 3: vertical retrace. The wait sleeps until the
  // machine's next event instead of spinning on the port.
  while (bool(pc_.inb(0x3DA) & 0x08) != inRetrace) pc_.idle();
}

void TextScreen::setScroll(int p) {
  p = std::max(p, 0);
  if (scrollObserver) scrollObserver(p);
  waitRetrace(false);
  const uint16_t start = uint16_t((p / 16) * kTextColumns);
  // With interrupts off, no handler can select another CRTC register between an index write and
  // its data write, or run with half the address changed.
  pc_.cli();
  pc_.outb(0x3D4, 0x0C);
  pc_.outb(0x3D5, uint8_t(start >> 8));
  pc_.outb(0x3D4, 0x0D);
  pc_.outb(0x3D5, uint8_t(start));
  pc_.sti();
  waitRetrace(true);
  pc_.outb(0x3D4, 0x08);
  const uint8_t presetRowScan = pc_.inb(0x3D5);
  // Bits 5 to 7 keep what was read; the scan line, 0 to 15, replaces the rest.
  pc_.outb(0x3D5, uint8_t((presetRowScan & 0xE0) | (p & 0x0F)));
}

void TextScreen::scrollIn(const std::vector<int>& table) {
  copyTitle(25);
  zeroRows(0, 24);
  zeroRows(50, 74);
  // Read backwards, the table runs from 10 up to 400, which is 25 rows of 16 lines, where the
  // title fills the screen.
  for (auto it = table.rbegin(); it != table.rend(); ++it) setScroll(*it);
  // The same title must be at row 0 before the view jumps there, so that the picture does not
  // change; only then can the lower copy be cleared.
  copyTitle(0);
  setScroll(0);
  zeroRows(25, 49);
}

void TextScreen::scrollOut(const std::vector<int>& table) {
  copyTitle(25);
  setScroll(400);
  // Cleared only after the view has moved to the copy at row 25, so the clearing is not seen.
  zeroRows(0, 24);
  zeroRows(50, 74);
  for (int p : table) setScroll(p);
}

void TextScreen::drawItem(std::string_view text, uint8_t attribute, int n) {
  // Items count from 1: n = 1 is row 7 and n = 13 is row 19. Others are not drawn.
  if (n < 1 || n > kMenuRows) return;
  // Attribute 0 would be black on black, so it selects the bright white that clearMenuBox uses.
  if (attribute == 0) attribute = 0x0F;
  const int row = kMenuTopRow - 1 + n;
  const size_t width = size_t(kMenuRight - kMenuLeft + 1);
  std::string cells(text.substr(0, std::min(text.size(), width)));
  // Padded to the full 29 columns, so a shorter text leaves nothing of the one before it.
  cells.resize(width, ' ');
  putText(row, kMenuLeft, cells, attribute);
}

void TextScreen::clearMenuBox() {
  const std::string blanks(size_t(kMenuRight - kMenuLeft + 1), ' ');
  for (int r = 0; r < kMenuRows; ++r) putText(kMenuTopRow + r, kMenuLeft, blanks, 0x0F);
}

void TextScreen::drawStatus(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  const int column = 3;
  putText(kStatusRow, column, text, 0x0E);
  // The length is capped before it becomes an int. From 77 characters on the column reaches 80 and
  // fillRow has nothing to do.
  fillRow(kStatusRow, column + int(std::min(text.size(), size_t(kTextColumns))), ' ', 0x0A);
}

void TextScreen::drawViscosity(uint16_t viscosity) {
  const std::string text = "   Credits/end part: " + viscosityName(viscosity);
  putText(kViscosityRow, 0, text, 0x0E);
  fillRow(kViscosityRow, int(text.size()), ' ', 0x0A);
}

Key TextScreen::readKey() {
  pc::Regs regs;
  regs.setAx(0x0000);
  pc_.interrupt(0x16, regs);
  return {regs.al(), regs.ah()};
}

}  // namespace setup
