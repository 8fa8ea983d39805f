/*
 * Checks the closing lines of a run and the progress line against their exact wording. The summary
 * tests fill a RunSummary step by step and compare whole strings, so spacing and punctuation count
 * too. The progress tests call the pure formatter with fixed times, then drive a ProgressLine into
 * a temporary file and read back what it wrote.
 */
#include "host/run_summary.h"

#include <gtest/gtest.h>

#include "host/progress_line.h"

namespace host {
namespace {

TEST(RunSummary, SaysWhatWasWrittenAndHowLongShowAndRunTook) {
  EXPECT_EQ(groupedNumber(0), "0");
  EXPECT_EQ(groupedNumber(999), "999");
  EXPECT_EQ(groupedNumber(38932), "38 932");
  EXPECT_EQ(groupedNumber(1234567), "1 234 567");
  RunSummary s;
  // 38932 frames at 70.086 Hz last about 555.5 s, which reads as 9:15.
  s.framesShown = 38932;
  s.runTime = std::chrono::seconds(41);
  s.videoFile = "out.mp4";
  EXPECT_EQ(videoLine(s), "wrote out.mp4: 9:15, 38 932 frames");
  s.recordDir = "out";
  s.pngFrames = 12;
  s.traceFile = "trace.jsonl";
  EXPECT_EQ(summaryLine(s),
            "done: 9:15 of show (38 932 frames) in 0:41 of run time; wrote out/ (frames.tsv, "
            "audio.wav, 12 PNG frames), out.mp4, trace.jsonl");
  // Empty names leave out the whole "wrote" clause, and one frame, about 14 ms, takes the singular
  // and shows as 0:00.
  RunSummary bare;
  bare.framesShown = 1;
  EXPECT_EQ(summaryLine(bare), "done: 0:00 of show (1 frame) in 0:00 of run time");
}

TEST(ProgressLine, WithTheLengthKnownShowsShareAndTimeLeft) {
  // 229 s of 555 s is 41.3 %, shown as 41%.
  EXPECT_EQ(progressText(16101, 229 * pc::kSecond, 555 * pc::kSecond, std::chrono::seconds(21),
                         "lumenf.004"),
            "frame 16101  3:49 / 9:15  41%  0:21 left  lumenf.004");
  // No estimate yet: no time left.
  EXPECT_EQ(progressText(10, pc::kSecond / 2, 555 * pc::kSecond,
                         std::chrono::steady_clock::duration(-1), ""),
            "frame 10  0:00 / 9:15  0%  -");
}

TEST(ProgressLine, SaysWhereASeekGoesUntilItEnds) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ProgressLine line(out);
  line.setTotal(555 * pc::kSecond);
  line.setSeeking("planet");
  pc::FrameInfo info;
  info.program = "lumenf.004";
  info.number = 5;
  line.frame(info);
  // An empty name ends the seek; the plain frame text expected below must appear after this.
  line.setSeeking("");
  line.finish();
  // The stream was written to, so it has to be repositioned before it can be read.
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
  std::fclose(out);
  // Searching backwards from position 0 can match only at the very start, so the seek text must
  // come first.
  EXPECT_EQ(text.rfind("\rseeking to planet  frame 5", 0), 0u) << text;
  EXPECT_NE(text.find("\rframe 5  0:00 / 9:15"), std::string::npos) << text;
}

}  // namespace
}  // namespace host
