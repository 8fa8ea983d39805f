#include "host/window_layout.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WindowLayout, PictureIsCentredAtFourToThree) {
  struct Case {
    int w, h;
    bool smooth;
    Rect want;
  };
  const Case cases[] = {
      {960, 720, false, {0, 0, 960, 720}},        // exactly 3x
      {1000, 720, false, {20, 0, 960, 720}},      // wider: bars left and right
      {1920, 1080, false, {320, 60, 1280, 960}},  // 4x fits, 5x would not
      {1920, 1080, true, {240, 0, 1440, 1080}},   // smooth fills the height
      {700, 1000, false, {30, 260, 640, 480}},    // tall window: bars top and bottom
      {700, 1000, true, {0, 237, 700, 525}},
      {300, 200, false, {17, 0, 266, 200}},  // smaller than 320x240: fit
      {320, 240, false, {0, 0, 320, 240}},
      {0, 480, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.smooth ? " smooth" : ""));
    EXPECT_EQ(pictureRect(c.w, c.h, c.smooth), c.want);
  }
}

}  // namespace
}  // namespace host
