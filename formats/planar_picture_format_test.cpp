/*
 * Checks the planar picture's layout and its refusals. The first test writes a picture, compares
 * chosen pixels with offsets worked out by hand, and reads the file back whole. The second damages
 * a good file one way at a time and looks for the telling part of the message.
 */
#include "formats/planar_picture_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace formats {
namespace {

std::vector<uint8_t> testPicture() {
  std::vector<uint8_t> chunky(kPlanarPixelBytes);
  // As 7 is odd, 256 neighbouring pixels of a row all differ modulo 256, so a pixel stored in the
  // wrong column or plane shows.
  for (int y = 0; y < kPlanarHeight; ++y)
    for (int x = 0; x < kPlanarWidth; ++x) chunky[size_t(y * 320 + x)] = uint8_t(x * 7 + y * 3);
  return chunky;
}

TEST(PlanarPictureFormat, EachPixelLiesInThePlaneOfItsColumn) {
  struct Case {
    int x, y;
    uint32_t offset;
  };
  // Offsets are literal so that they don't lean on planarOffset itself: (5, 2) is in plane 1, at 2
  // * 80 + 5 / 4 = 161 within it.
  const Case cases[] = {
      {0, 0, 0},     {1, 0, 16000},       {2, 0, 32000},
      {3, 0, 48000}, {4, 0, 1},           {319, 0, 48000 + 79},
      {0, 1, 80},    {5, 2, 16000 + 161}, {319, 199, 48000 + 199 * 80 + 79},
  };
  std::vector<uint8_t> palette(kPaletteBytes, 9);
  const std::vector<uint8_t> chunky = testPicture();
  const std::vector<uint8_t> file = writePlanarPicture(palette, chunky);
  ASSERT_EQ(file.size(), kPlanarFileBytes);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + kPaletteBytes), palette);
  for (const Case& c : cases) {
    EXPECT_EQ(planarOffset(c.x, c.y), c.offset) << c.x << ", " << c.y;
    EXPECT_EQ(file[kPaletteBytes + c.offset], chunky[size_t(c.y * 320 + c.x)])
        << c.x << ", " << c.y;
  }
  PlanarPicture back;
  ASSERT_EQ(readPlanarPicture(file.data(), file.size(), back), "");
  EXPECT_EQ(back.chunky, chunky);
  EXPECT_EQ(back.palette, palette);
}

TEST(PlanarPictureFormat, AFileOfTheWrongSizeOrPaletteIsRefused) {
  const std::vector<uint8_t> good =
      writePlanarPicture(std::vector<uint8_t>(kPaletteBytes, 0), testPicture());
  struct Case {
    const char* what;
    size_t size;
    size_t badLevelAt;  // beyond the file: none
    const char* says;
  };
  // Byte 3 * 17 + 1 = 52 is the second level of entry 17; 64 is the smallest level refused.
  const Case cases[] = {
      {"empty", 0, SIZE_MAX, "0 bytes"},
      {"one pixel short", kPlanarFileBytes - 1, SIZE_MAX, "64767 bytes"},
      {"one byte over", kPlanarFileBytes + 1, SIZE_MAX, "64769 bytes"},
      {"a level of 64", kPlanarFileBytes, 3 * 17 + 1, "entry 17"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(c.size);
    // SIZE_MAX is never below the size, so those cases change the length alone.
    if (c.badLevelAt < bytes.size()) bytes[c.badLevelAt] = 64;
    PlanarPicture p;
    const std::string error = readPlanarPicture(bytes.data(), bytes.size(), p);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": \"" << error << "\"";
  }
  // Each call has one array a single element short: 767 of 768 palette bytes, then 63999 of 64000
  // pixels.
  EXPECT_THROW(writePlanarPicture(std::vector<uint8_t>(767), testPicture()), std::invalid_argument);
  EXPECT_THROW(writePlanarPicture(std::vector<uint8_t>(768), std::vector<uint8_t>(63999)),
               std::invalid_argument);
}

}  // namespace
}  // namespace formats
