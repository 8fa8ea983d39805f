// Drawing the liquid: painted into the liquid's own screen-sized copy a row
// at a time, then sent to video memory in row runs of the bytes that differ
// from what video memory is known to hold.
#include <algorithm>
#include <cstring>

#include "credits/liquid.h"

namespace credits {
namespace {

constexpr uint32_t kScreen = 0xA0000;
constexpr int kWidth = 320;
constexpr int kRows = 200;
constexpr uint8_t kNotKnown = kRows;
constexpr int kLongestGap = 32;

// Per screen byte: how many rows the column's liquid covers from row 199
// up, and how many the liquid and the sky brought back where it sank do.
struct Spans {
  std::array<uint8_t, kWidth> liquid;
  std::array<uint8_t, kWidth> reach;
};

// A column's surface, four columns at a time: cell k (0 in front) would
// cover (h >> 3) + k + 1 rows from row 199 up, and shows only above all the
// cells in front of it. The liquid's height after cell k is the running
// maximum of those (at most 200 rows, up to the top row); cell k paints from
// the height before it to the height after it in colour 200 - k. Each cell
// marks its colour at the row where its run would start, so the last mark
// on a row is that of the cell whose run is not empty.
static_assert(kFieldRows % 4 == 0);
void markRuns(const int16_t* __restrict h, uint8_t* starts, int x, int* heights) {
  // The cells' rows first, in vector lanes; then only a running maximum is
  // left in the loop that carries a value from cell to cell, for four
  // columns side by side so that their chains overlap.
  int16_t rise[4][kFieldCells];
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < kFieldCells; ++k)
      rise[c][k] = int16_t(std::min((h[c * kFieldCells + k] >> 3) + k + 1, kRows));
  int h0 = 0, h1 = 0, h2 = 0, h3 = 0;
  auto mark = [starts, x](int height, int c, uint8_t colour) {
    uint8_t* at = starts + height * kWidth + x + 2 * c;
    at[0] = at[1] = colour;
  };
  for (int k = 0; k < kFieldCells; ++k) {
    const uint8_t colour = uint8_t(200 - k);
    mark(h0, 0, colour);
    mark(h1, 1, colour);
    mark(h2, 2, colour);
    mark(h3, 3, colour);
    h0 = std::max(h0, int(rise[0][k]));
    h1 = std::max(h1, int(rise[1][k]));
    h2 = std::max(h2, int(rise[2][k]));
    h3 = std::max(h3, int(rise[3][k]));
  }
  heights[0] = h0;
  heights[1] = h1;
  heights[2] = h2;
  heights[3] = h3;
}

// Row 199 - p of the copy: the runs' colours carried up from the rows below
// (`colour`), the liquid where the column covers row p, the sky where the
// liquid sank past it, and what the copy held elsewhere.
void paintRow(const uint8_t* __restrict starts, const Spans& spans, const uint8_t* __restrict sky,
              uint8_t* __restrict colour, uint8_t* __restrict row, int p) {
  // Masks of all ones or zeros instead of branches, so that the loop runs
  // in vector lanes.
  const uint8_t level = uint8_t(p);
  const uint8_t* __restrict liquid = spans.liquid.data();
  const uint8_t* __restrict reach = spans.reach.data();
  for (int x = 0; x < kWidth; ++x) {
    const uint8_t unmarked = uint8_t(-uint8_t(starts[x] == 0));
    const uint8_t c = uint8_t((colour[x] & unmarked) | starts[x]);
    colour[x] = c;
    const uint8_t inReach = uint8_t(-uint8_t(level < reach[x]));
    const uint8_t inLiquid = uint8_t(-uint8_t(level < liquid[x]));
    const uint8_t behind = uint8_t((sky[x] & inReach) | (row[x] & ~inReach));
    row[x] = uint8_t((c & inLiquid) | (behind & ~inLiquid));
  }
}

// The liquid of every column into liquid.drawn, each pixel once from row
// 199 up (the liquid, then the sky where it sank); `firstRow` gets the
// highest row each column wrote (200: none).
void paintLiquid(Liquid& liquid, std::array<int16_t, kFieldRows>& firstRow) {
  const int16_t* field = liquid.newest();
  uint8_t* starts = liquid.runStarts.data();
  Spans spans;
  int highest = 0, reach = 0;
  int heights[kFieldRows];
  for (int j = 0; j < kFieldRows; j += 4)
    markRuns(field + j * kFieldCells, starts, 2 * j, heights + j);
  for (int j = 0; j < kFieldRows; ++j) {
    const int height = heights[j];
    // The offset of the row just above the liquid; below 0 when it covers
    // the top row.
    const int32_t pos = (kRows - 1 - height) * kWidth + 2 * j;
    const int32_t old = liquid.tops[size_t(j)];
    // Rows of sky back from `pos` up to the row below the old top.
    const int sank = pos > old ? (pos - old - 1) / kWidth + 1 : 0;
    const int covered = std::min(height + sank, kRows);
    liquid.tops[size_t(j)] = pos;
    liquid.paintedFirstRow[size_t(j)] = int16_t(kRows - height);
    firstRow[size_t(j)] = int16_t(kRows - covered);
    spans.liquid[size_t(2 * j)] = spans.liquid[size_t(2 * j + 1)] = uint8_t(height);
    spans.reach[size_t(2 * j)] = spans.reach[size_t(2 * j + 1)] = uint8_t(covered);
    highest = std::max(highest, height);
    reach = std::max(reach, covered);
  }
  uint8_t colour[kWidth] = {};
  uint8_t flat[kWidth];
  uint8_t* drawn = liquid.drawn.data();
  for (int p = 0; p < reach; ++p) {
    const int y = kRows - 1 - p;
    const uint8_t* sky = liquid.background.data() + y * kWidth;
    if (y >= kSkyRows) {
      std::memset(flat, y + 1, kWidth);
      sky = flat;
    }
    paintRow(starts + p * kWidth, spans, sky, colour, drawn + y * kWidth, p);
  }
  // The marks go again for the next painting (the highest is on row
  // `highest`, which may be 200).
  std::memset(starts, 0, size_t(highest + 1) * kWidth);
}

// Eight bytes of a row's needs as one word.
uint64_t eightAt(const uint8_t* need) {
  uint64_t word;
  std::memcpy(&word, need, 8);
  return word;
}

// Row y's bytes from `first` on that video memory does not hold already
// (`need`): those whose row is above what is known, or that differ from it.
// `stale`: bytes that may differ from what video memory holds, which no run
// may take along.
// False when the row needs nothing.
bool neededBytes(const uint8_t* __restrict first, const uint8_t* __restrict known,
                 const uint8_t* __restrict drawn, const uint8_t* __restrict onScreen,
                 uint8_t* __restrict need, uint8_t* __restrict stale, int y) {
  const uint8_t row = uint8_t(y);
  uint8_t any = 0;
  for (int x = 0; x < kWidth; ++x) {
    const uint8_t unsure = uint8_t((row < known[x]) | (drawn[x] != onScreen[x]));
    const uint8_t sent = uint8_t(row >= first[x]);
    need[x] = uint8_t(sent & unsure);
    stale[x] = uint8_t(unsure & (sent ^ 1));
    any |= need[x];
  }
  return any != 0;
}

// Each column's rows from its first row down: the bytes video memory lacks,
// in runs along each row.
void sendRows(pc::Machine& machine, Liquid& liquid,
              const std::array<int16_t, kFieldRows>& firstRow) {
  uint8_t first[kWidth];
  for (int x = 0; x < kWidth; ++x) first[x] = uint8_t(firstRow[size_t(x / 2)]);
  const int top = *std::min_element(firstRow.begin(), firstRow.end());
  uint8_t* known = liquid.knownFrom.data();
  alignas(8) uint8_t need[kWidth + 8] = {};
  alignas(8) uint8_t stale[kWidth + 8] = {};
  // The row in words of eight bytes: bit 0 when a byte is needed, bit 1
  // when one may differ from video memory; one more word that stops runs.
  constexpr int kWords = kWidth / 8;
  uint8_t word[kWords + 1];
  word[kWords] = 2;
  for (int y = top; y < kRows; ++y) {
    const uint8_t* drawn = liquid.drawn.data() + y * kWidth;
    uint8_t* onScreen = liquid.onScreen.data() + y * kWidth;
    if (!neededBytes(first, known, drawn, onScreen, need, stale, y)) continue;
    for (int i = 0; i < kWords; ++i)
      word[i] = uint8_t((eightAt(need + 8 * i) != 0) | (eightAt(stale + 8 * i) != 0) << 1);
    auto send = [&](int x, int end) {
      machine.writeBytes(kScreen + uint32_t(y * kWidth + x), drawn + x, uint32_t(end - x));
      std::memcpy(onScreen + x, drawn + x, size_t(end - x));
    };
    for (int i = 0; i < kWords;) {
      if (word[i] == 3) {
        // Needed and stale bytes side by side: the needed ones alone.
        for (int x = 8 * i, end = x + 8; x < end;) {
          if (!need[x]) {
            ++x;
            continue;
          }
          int stop = x + 1;
          while (stop < end && need[stop]) ++stop;
          send(x, stop);
          x = stop;
        }
        ++i;
        continue;
      }
      if (word[i] != 1) {
        ++i;
        continue;
      }
      // Whole words, taking along short gaps of words video memory holds
      // already: writing them again changes nothing, and a call less costs
      // less.
      int end = i + 1;
      for (;;) {
        int next = end;
        while (word[next] == 0 && next - end < kLongestGap / 8) ++next;
        if (word[next] != 1) break;
        end = next + 1;
      }
      send(8 * i, 8 * end);
      i = end;
    }
  }
  for (int x = 0; x < kWidth; ++x) known[x] = std::min(known[x], first[x]);
}

// True while video memory is as the liquid's record says: nobody else
// wrote it since, and the write path is a plain store.
bool screenKnown(pc::Machine& machine, const Liquid& liquid) {
  const uint64_t token = machine.vga().writeToken();
  return token != pc::Vga::kNoWriteToken && token == liquid.sentToken;
}

}  // namespace

uint8_t skyColour(const Liquid& liquid, int offset) {
  int y = offset / 320;
  return y < kSkyRows ? liquid.background[size_t(offset)] : uint8_t(y + 1);
}

void renderLiquid(pc::Machine& machine, Liquid& liquid) {
  // Each column writes a run of rows from row 199 upwards (liquid, then the
  // sky where it sank), every pixel once; nothing in between is a poll
  // point, so the screen ends the same when the rows go out in runs, and
  // bytes video memory already holds need not go at all.
  const bool known = screenKnown(machine, liquid);
  if (!known) std::fill(liquid.knownFrom.begin(), liquid.knownFrom.end(), kNotKnown);
  const int16_t* field = liquid.newest();
  std::array<int16_t, kFieldRows> firstRow;
  if (liquid.painted && liquid.tops == liquid.paintedTops &&
      std::equal(field, field + kFieldSize, liquid.paintedField.begin())) {
    // The same heights paint the same pixels and the tops stay: no sky to
    // bring back, the painted rows go out again as they were.
    firstRow = liquid.paintedFirstRow;
    // Those rows went out before and nothing has written them since (the
    // terminal only draws above the liquid): they are on the screen.
    if (known) return;
  } else {
    paintLiquid(liquid, firstRow);
    std::copy(field, field + kFieldSize, liquid.paintedField.begin());
    liquid.paintedTops = liquid.tops;
    liquid.painted = true;
  }
  sendRows(machine, liquid, firstRow);
  liquid.sentToken = machine.vga().writeToken();
}

ScreenPixels::ScreenPixels(pc::Machine& machine, Liquid& liquid)
    : pc_(machine), liquid_(liquid), known_(screenKnown(machine, liquid)) {}

ScreenPixels::~ScreenPixels() {
  if (known_) liquid_.sentToken = pc_.vga().writeToken();
}

}  // namespace credits
