// The palette, the intro's titles, the waves' tables and the plasma's
// remap table: their checks, and the indexing both the generators and the
// effects use.
#include <gtest/gtest.h>

#include <vector>

#include "formats/intro_title_format.h"
#include "formats/palette_format.h"
#include "formats/plasma_remap_format.h"
#include "formats/waves_format.h"

namespace formats {
namespace {

// Runs the checks through one function pointer type, so a further table with the same signature
// needs only new rows here.
TEST(TableFormats, ChecksRefuseWrongSizesAndValuesOutOfRange) {
  using Check = std::string (*)(const uint8_t*, size_t);
  struct Case {
    const char* what;
    Check check;
    size_t size;
    size_t badAt;  // beyond the table: none
    uint8_t bad;
    const char* says;  // empty: accepted
  };
  // Most tables come with an accepted case at the limit and a refused one just beyond it, such as
  // level 63 and level 64. Byte 767 is the last level of palette entry 255. In the remap table
  // even bytes are rows and odd ones columns: byte 1 is pixel 0's column, where 100 is allowed,
  // while 2 * (320 * 5 + 9) is the row of pixel (9, 5), where 100 is not.
  const Case cases[] = {
      {"a palette", checkPalette, kPaletteBytes, SIZE_MAX, 0, ""},
      {"a palette at level 63", checkPalette, kPaletteBytes, 767, 63, ""},
      {"a palette a byte short", checkPalette, 767, SIZE_MAX, 0, "767 bytes"},
      {"a palette at level 64", checkPalette, kPaletteBytes, 767, 64, "entry 255"},
      {"heights", checkWavesHeights, kWavesHeightBytes, SIZE_MAX, 0, ""},
      {"heights a frame short", checkWavesHeights, kWavesHeightBytes - 128, SIZE_MAX, 0,
       "8064 bytes"},
      {"a ring map", checkWavesMap, kWavesMapBytes, 5119, 127, ""},
      {"a ring map a byte over", checkWavesMap, kWavesMapBytes + 1, SIZE_MAX, 0, "5121 bytes"},
      {"a ring beyond the last", checkWavesMap, kWavesMapBytes, wavesMapIndex(3, 7), 128,
       "row 3 column 7"},
      {"a title", checkIntroTitle, kIntroTitleBytes, 31999, 7, ""},
      {"a title a row short", checkIntroTitle, kIntroTitleBytes - 320, SIZE_MAX, 0, "31680 bytes"},
      {"a title with a ninth colour", checkIntroTitle, kIntroTitleBytes, 320 * 99 + 5, 8,
       "pixel (5, 99)"},
      {"a remap table", checkRemap, kRemapBytes, 1, 100, ""},
      {"a remap table a pixel short", checkRemap, kRemapBytes - 2, SIZE_MAX, 0, "127998 bytes"},
      {"a remap row beyond the grid", checkRemap, kRemapBytes, 2 * (320 * 5 + 9), 100,
       "pixel (9, 5)"},
      {"a remap column beyond the grid", checkRemap, kRemapBytes, 2 * 319 + 1, 101,
       "pixel (319, 0)"},
  };
  for (const Case& c : cases) {
    // All zeros apart from the one byte set below, so an error can only come from that byte or
    // from the size.
    std::vector<uint8_t> bytes(c.size, 0);
    if (c.badAt < bytes.size()) bytes[c.badAt] = c.bad;
    const std::string error = c.check(bytes.data(), bytes.size());
    // An empty `says` needs its own branch: find("") succeeds in any string, so the search below
    // would pass whatever the error.
    if (*c.says == 0) {
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": \"" << error << "\"";
    }
  }
}

// Writes each pair with putRemapCell and reads it back with remapCell, at a pixel well inside the
// table so that a wrong stride would show.
TEST(TableFormats, RemapCellsRunRowAfterRowAndWrapIntoTheGrid) {
  struct Case {
    uint8_t row, column;
    uint32_t cell;
  };
  // The cell is (row * 100 + column) % 10000. For 99 and 100 that is 10000 % 10000 = 0; for 255
  // and 255 it is 25755 % 10000 = 5755.
  const Case cases[] = {
      {0, 0, 0},        {0, 99, 99},    {0, 100, 100},  // column 100: the next row's first cell
      {1, 0, 100},      {99, 99, 9999}, {99, 100, 0},   // past the last cell: back to the first
      {255, 255, 5755},                                 // a damaged pair stays inside the grid
  };
  std::vector<uint8_t> remap(kRemapBytes, 0);
  for (const Case& c : cases) {
    putRemapCell(remap.data(), 12345, c.row, c.column);
    // Pins the byte order as well: the row comes first. Swapped bytes in both helpers would
    // otherwise cancel out.
    EXPECT_EQ(remap[2 * 12345], c.row);
    EXPECT_EQ(remapCell(remap.data(), 12345), c.cell) << int(c.row) << ", " << int(c.column);
  }
}

// Checks the first step into a new row or frame and the last index, which must be the table's size
// less one: 63 * 128 + 127 = 8191 and 31 * 160 + 159 = 5119.
TEST(TableFormats, WavesTablesRunFrameByFrameAndRowByRow) {
  EXPECT_EQ(wavesHeightIndex(0, 127), 127u);
  EXPECT_EQ(wavesHeightIndex(1, 0), 128u);
  EXPECT_EQ(wavesHeightIndex(63, 127), kWavesHeightBytes - 1);
  EXPECT_EQ(wavesMapIndex(0, 159), 159u);
  EXPECT_EQ(wavesMapIndex(1, 0), 160u);
  EXPECT_EQ(wavesMapIndex(31, 159), kWavesMapBytes - 1);
}

}  // namespace
}  // namespace formats
