#include "host/sharp_scaler.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// 320x400 with a one-dot white column every 10 dots.
ArgbPicture strokes() {
  ArgbPicture p{320, 400, std::vector<uint32_t>(320 * 400, kBlack)};
  for (int y = 0; y < 400; ++y)
    for (int x = 5; x < 320; x += 10) p.pixels[size_t(y) * 320 + size_t(x)] = kWhite;
  return p;
}

// Per stroke across row 0: how much white it carries, in 1/255 of a pixel.
std::vector<int> strokeWeights(const ArgbPicture& p) {
  std::vector<int> weights;
  int sum = 0;
  bool in = false;
  for (int x = 0; x < p.width; ++x) {
    int v = int(p.pixels[size_t(x)] & 0xFF);
    if (v) {
      sum += v;
      in = true;
    } else if (in) {
      weights.push_back(sum);
      sum = 0;
      in = false;
    }
  }
  return weights;
}

TEST(SharpScaler, StrokesStayEvenWhereBilinearAloneBlurs) {
  ArgbPicture src = strokes(), sharp, smooth;
  scalePicture(src, 1000, 750, ScaleMode::Sharp, sharp);
  scalePicture(src, 1000, 750, ScaleMode::Smooth, smooth);
  ASSERT_EQ(sharp.width, 1000);
  ASSERT_EQ(sharp.height, 750);
  std::vector<int> w = strokeWeights(sharp);
  ASSERT_EQ(w.size(), 32u);
  // Every stroke carries the same light (3.125 pixels) to within 0.15 of a pixel,
  // and none is spread over more than one blended pixel at each edge.
  for (int v : w) EXPECT_NEAR(v, 255 * 3.125, 255 * 0.15);
  int blended = 0, blendedSmooth = 0;
  for (int x = 0; x < 1000; ++x) {
    uint32_t a = sharp.pixels[size_t(x)] & 0xFF, b = smooth.pixels[size_t(x)] & 0xFF;
    blended += a != 0 && a != 0xFF;
    blendedSmooth += b != 0 && b != 0xFF;
  }
  EXPECT_LE(blended, 64) << "at most one blended pixel per stroke edge";
  EXPECT_GT(blendedSmooth, 90) << "plain bilinear blurs every stroke";
}

TEST(SharpScaler, WholeMultiplesAreExactCopiesInEveryMode) {
  ArgbPicture src = strokes();
  for (ScaleMode mode : {ScaleMode::Nearest, ScaleMode::Sharp}) {
    SCOPED_TRACE(scaleModeName(mode));
    ArgbPicture out;
    scalePicture(src, 1280, 800, mode, out);
    for (int y = 0; y < 800; y += 7)
      for (int x = 0; x < 1280; ++x)
        ASSERT_EQ(out.pixels[size_t(y) * 1280 + size_t(x)],
                  src.pixels[size_t(y / 2) * 320 + size_t(x / 4)])
            << x << "," << y;
  }
}

TEST(SharpScaler, FramePictureUsesEachLinesDac) {
  std::vector<uint8_t> pixels(2 * 2, 1), dacA(768, 0), dacB(768, 0);
  dacA[3] = 63;      // colour 1 red on line 0
  dacB[3 + 2] = 63;  // colour 1 blue on line 1
  const uint8_t* lines[2] = {dacA.data(), dacB.data()};
  pc::FrameInfo info;
  info.width = 2;
  info.height = 2;
  info.pixels = pixels.data();
  info.dac = dacA.data();
  info.lineDac = lines;
  ArgbPicture p;
  framePicture(info, p);
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu}));
}

TEST(ScaleMode, NamesParseBack) {
  for (ScaleMode m : {ScaleMode::Nearest, ScaleMode::Sharp, ScaleMode::Smooth}) {
    ScaleMode back = ScaleMode::Nearest;
    EXPECT_TRUE(parseScaleMode(scaleModeName(m), back));
    EXPECT_EQ(back, m);
  }
  ScaleMode m;
  EXPECT_FALSE(parseScaleMode("bilinear", m));
}

}  // namespace
}  // namespace host
