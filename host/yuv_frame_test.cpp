#include "host/yuv_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// The frame as the video encoder makes it: in true colour, scaled, in YUV.
void frameToYuv(const pc::FrameInfo& info, int width, int height, std::vector<uint8_t>& out) {
  ArgbPicture picture, scaled;
  framePicture(info, picture);
  scalePicture(picture, width, height, ScaleMode::Sharp, scaled);
  pictureToYuv420(scaled, out);
}

// 4x2 frames scaled to 8x4: two dots across, two lines down per pixel.
struct Tiny {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(8, 0);
  std::vector<uint8_t> dac = std::vector<uint8_t>(768, 0);
  pc::FrameInfo info() {
    pc::FrameInfo f;
    f.width = 4;
    f.height = 2;
    f.pixels = pixels.data();
    f.dac = dac.data();
    return f;
  }
};

TEST(YuvFrame, BlackWhiteAndPrimariesGetTheirBt601Values) {
  const struct {
    uint8_t r, g, b;  // 6-bit DAC
    uint8_t y, u, v;
  } cases[] = {
      {0, 0, 0, 16, 128, 128}, {63, 63, 63, 235, 128, 128}, {63, 0, 0, 82, 90, 240},
      {0, 63, 0, 144, 54, 34}, {0, 0, 63, 41, 240, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.y));
    Tiny t;
    t.dac[3] = c.r, t.dac[4] = c.g, t.dac[5] = c.b;
    std::fill(t.pixels.begin(), t.pixels.end(), 1);
    std::vector<uint8_t> out;
    frameToYuv(t.info(), 8, 4, out);
    ASSERT_EQ(out.size(), 8u * 4 + 2 * 4 * 2);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(out[size_t(i)], c.y);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[size_t(32 + i)], c.u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[size_t(40 + i)], c.v);
  }
}

TEST(YuvFrame, ChromaIsTheMeanOfEachBlockAndLinesKeepTheirOwnDac) {
  Tiny t;
  // Entry 1 white, entry 2 blue; the second line shown with a DAC in which
  // entry 1 is black.
  for (int i = 3; i < 6; ++i) t.dac[size_t(i)] = 63;
  t.dac[8] = 63;
  std::vector<uint8_t> second = t.dac;
  for (int i = 3; i < 6; ++i) second[size_t(i)] = 0;
  t.pixels = {1, 2, 1, 1, 1, 1, 1, 1};
  const uint8_t* lines[2] = {t.dac.data(), second.data()};
  pc::FrameInfo f = t.info();
  f.lineDac = lines;
  std::vector<uint8_t> out;
  frameToYuv(f, 8, 4, out);
  // Luma: line 0 (output rows 0-1) white, blue, white, white; line 1 black.
  const uint8_t row0[8] = {235, 235, 41, 41, 235, 235, 235, 235};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[size_t(y * 8 + x)], row0[x]) << x << "," << y;
  for (int i = 16; i < 32; ++i) EXPECT_EQ(out[size_t(i)], 16);
  // The block over the blue pixel: all four blue; the others neutral.
  EXPECT_EQ(out[32 + 1], 240);
  EXPECT_EQ(out[40 + 1], 110);
  EXPECT_EQ(out[32 + 0], 128);
  EXPECT_EQ(out[32 + 4], 128);
}

}  // namespace
}  // namespace host
