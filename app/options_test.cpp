/*
 * Feeds whole command lines to parseOptions() through the helper parse(), which puts the command
 * name in front. Good lines are judged by the fields they set, bad ones by a message that names
 * the option at fault. parseByteCount() is also called directly, for its suffixes and limits.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// args is a copy that owns the characters argv points to. The command name goes in before the
// pointers are taken, because inserting moves the strings and would leave the pointers stale.
bool parse(std::vector<std::string> args, Options& o, std::string& error) {
  args.insert(args.begin(), "lumenf");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parseOptions(int(argv.size()), argv.data(), o, error);
}

TEST(Options, ValuesAsSeparateOrInlineArgumentsAndDosArgumentsAfterTheDashes) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--record=out", "--png", "every:10", "--frames", "300", "--env",
                     "BLASTER=A220 I5", "--env=X=1=2", "--low-memory", "64K",
                     "--high-memory=0x100000", "--program", "lumenf.004", "--", "--not-ours", "x"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.deterministic);  // implied
  EXPECT_EQ(o.recordDir, "out");
  EXPECT_EQ(o.pngSelection.kind, host::PngSelection::Kind::Every);
  EXPECT_EQ(o.frames, 300u);
  ASSERT_EQ(o.env.size(), 2u);
  EXPECT_EQ(o.env[0], (std::pair<std::string, std::string>{"BLASTER", "A220 I5"}));
  // The value keeps its own = sign; only the first one separates it from the name.
  EXPECT_EQ(o.env[1], (std::pair<std::string, std::string>{"X", "1=2"}));
  // Comparing the optional with a number also fails when the option was never set.
  EXPECT_EQ(o.lowMemory, 65536u);
  EXPECT_EQ(o.highMemory, 0x100000u);
  EXPECT_EQ(o.program, "lumenf.004");
  EXPECT_EQ(o.dosArgs, (std::vector<std::string>{"--not-ours", "x"}));
  EXPECT_EQ(dosTail(o.dosArgs), "--not-ours x");
}

TEST(Options, HeadlessRealtimeStaysRealtime) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--realtime"}, o, error)) << error;
  EXPECT_FALSE(o.deterministic);
  Options window;
  ASSERT_TRUE(parse({}, window, error));
  EXPECT_FALSE(window.headless);
  EXPECT_FALSE(window.deterministic);
}

TEST(Options, BadCommandLinesNameTheOption) {
  // Some of these fail on their own value, others on a rule between options: "--png all" is well
  // formed but lacks --record, and 641 is a valid width but odd. 700000 is a proper byte count
  // above the low memory limit of 589824.
  const std::vector<std::string> bad[] = {
      {"--frames"},
      {"--frames", "-1"},
      {"--frames", "12x"},
      {"--png", "all"},
      {"--unknown"},
      {"--mouse=1"},
      {"--env", "="},
      {"--low-memory", "1G"},
      {"--low-memory", "700000"},
      {"--high-memory", "M"},
      {"--high-memory", "0x"},
      {"--record", ""},
      {"positional"},
      {"--deterministic", "--realtime"},
      {"--video", "x"},
      {"--video", "out.gif"},
      {"--video", "out.avi"},
      {"--start", "plnet"},
      {"--start", "4:75"},
      {"--scale", "bilinear"},
      {"--window", "960"},
      {"--window", "0x720"},
      {"--volume", "101"},
      {"--volume", "-1"},
      {"--video-size", "1280x"},
      {"--video-size", "641x480"},
      {"--smooth=1"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    Options o;
    std::string error;
    EXPECT_FALSE(parse(args, o, error));
    // For the excluding pair the second option is looked for, which shows that the message names
    // more than the first.
    std::string named = args[0] == "--deterministic" ? "--realtime" : args[0];
    // Cuts "--mouse=1" down to "--mouse", since the message gives the name without its value.
    named = named.substr(0, named.find('='));
    EXPECT_NE(error.find(named), std::string::npos) << error;
  }
}

TEST(Options, VideoContainersTheEncoderCanMake) {
  // The ending counts in either letter case, and a dot in a folder name must not be taken for it,
  // as in the last entry.
  for (const char* file : {"a.mp4", "b.MKV", "c.webm", "d.mov", "e.m4v", "dir.avi/f.mp4"}) {
    Options o;
    std::string error;
    EXPECT_TRUE(parse({"--video", file}, o, error)) << file << ": " << error;
    EXPECT_EQ(o.videoFile, file);
  }
}

TEST(Options, ViewerOptions) {
  Options o;
  std::string error;
  // The defaults: sharp scaling, full volume, 1280x960 video, no start.
  ASSERT_TRUE(parse({}, o, error)) << error;
  EXPECT_EQ(o.scale, host::ScaleMode::Sharp);
  EXPECT_EQ(o.volume, 100);
  EXPECT_EQ(o.videoWidth, 1280);
  EXPECT_EQ(o.videoHeight, 960);
  EXPECT_FALSE(o.start);
  EXPECT_FALSE(o.list);
  // Assigning {} in the call puts back the defaults before parsing starts. parseOptions() writes
  // only what the line mentions, so values from the parse before would otherwise stay.
  ASSERT_TRUE(parse({"--start", "planet", "--scale", "nearest", "--window", "1280x960",
                     "--fullscreen", "--volume=40", "--video-size", "640X480", "--list"},
                    o = {}, error))
      << error;
  ASSERT_TRUE(o.start);
  EXPECT_EQ(o.start->kind, host::StartPoint::Kind::Chapter);
  EXPECT_EQ(o.start->chapter, "planet");
  EXPECT_EQ(o.scale, host::ScaleMode::Nearest);
  EXPECT_EQ(o.windowWidth, 1280);
  EXPECT_EQ(o.windowHeight, 960);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.volume, 40);
  EXPECT_EQ(o.videoWidth, 640);
  EXPECT_EQ(o.videoHeight, 480);
  EXPECT_TRUE(o.list);
  // --smooth is the older name of --scale smooth.
  ASSERT_TRUE(parse({"--smooth"}, o = {}, error)) << error;
  EXPECT_EQ(o.scale, host::ScaleMode::Smooth);
}

TEST(Options, ByteCounts) {
  struct Count {
    const char* text;
    bool ok;
    uint64_t bytes;
  };
  // "2000M" is a number that exceeds the 1 GiB limit passed below, while the row of twenty nines
  // does not even fit in 64 bits and fails inside strtoull.
  const Count cases[] = {
      {"0", true, 0},          {"4096", true, 4096}, {"64K", true, 65536},
      {"16m", true, 16 << 20}, {"0x10", true, 16},   {"0x10K", true, 16384},
      {"", false, 0},          {"K", false, 0},      {"-5", false, 0},
      {"5G", false, 0},        {"2000M", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const Count& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t out = 0;
    EXPECT_EQ(parseByteCount(c.text, 1ull << 30, out), c.ok);
    // A refused text leaves out unwritten, so there is a value to compare only on success.
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
}

}  // namespace
}  // namespace app
