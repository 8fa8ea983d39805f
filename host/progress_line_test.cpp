/*
 * Checks the formatted text, then the bytes written to a temporary file. Fifty frames are sent
 * without pauses, so the 250 ms limit can hold back most of them and the end depends on finish().
 */
#include "host/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace host {
namespace {

TEST(ProgressLine, TextNamesFrameTimeAndProgram) {
  EXPECT_EQ(progressText(1234, 17613 * pc::kMillisecond + 999, "lumenf.004"),
            "frame 1234  t 17.613 s  lumenf.004");
  EXPECT_EQ(progressText(0, 0, ""), "frame 0  t 0.000 s  -");
}

TEST(ProgressLine, RewritesInPlaceAndEndsWithTheLastFrame) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ProgressLine line(out);
  pc::FrameInfo info;
  info.program = "lumenf.003";
  for (uint64_t n = 0; n < 50; ++n) {
    info.number = n;
    // Frame 49 is at 49 * 14 = 686 ms, hence the 0.686 expected below.
    info.time = pc::Time(n) * 14 * pc::kMillisecond;
    line.frame(info);
  }
  line.finish();
  // The second call must add nothing; the newline check below would catch it.
  line.finish();
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
  std::fclose(out);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(0, 1), "\r");
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one newline, at the very end";
  std::string last = text.substr(text.rfind('\r') + 1);
  // Blanks that wiped a longer line are stripped before comparing.
  EXPECT_EQ(last.substr(0, last.find_last_not_of(" \n") + 1), "frame 49  t 0.686 s  lumenf.003");
}

TEST(ProgressLine, NothingWithoutFrames) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ProgressLine line(out);
  line.finish();
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
}

}  // namespace
}  // namespace host
