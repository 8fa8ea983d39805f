// The main part run from the host command as a person would: out of memory
// for its opening picture, and ESC during an effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/captured_png.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MainPartRun, TooLittleMemoryEndsWithTheBannerRuleAndEnMemoria) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  std::string trace = scratch.path("t.jsonl").string();
  args.insert(args.end(), {"--headless", "--high-memory", "0", "--low-memory", "40000", "--trace",
                           trace, "--program", "lumenf.004"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 1) << r.err;
  std::string rule;
  for (int i = 0; i < 50; ++i) rule += "\u2500";
  EXPECT_NE(r.out.find("Lumenflare kernel panic.... AAAAAAAAAAAARGGGGH!!!!\n\r" + rule +
                       "\n\rEn memoria\n\r"),
            std::string::npos)
      << r.out;
  std::string t = readFile(trace);
  EXPECT_EQ(count(t, "\"event\":\"panic\",\"message\":\"En memoria\""), 1u) << t;
  EXPECT_EQ(count(t, "\"event\":\"slot\""), 0u) << t;
  EXPECT_EQ(count(t, "\"event\":\"exit\",\"program\":\"lumenf.004\",\"status\":1"), 1u) << t;
}

// Without the music player the dots wait for a mark that never comes; ESC
// during them ends the show after them, in text mode.
TEST(MainPartRun, EscDuringTheDotsEndsTheShow) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  std::string trace = scratch.path("t.jsonl").string();
  args.insert(args.end(), {"--headless", "--frames", "2000", "--keys", "@400:esc", "--trace", trace,
                           "--program", "lumenf.004"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("No hay fichero"), std::string::npos) << r.out;
  std::string t = readFile(trace);
  EXPECT_EQ(count(t, "\"event\":\"slot\""), 2u) << t;
  EXPECT_NE(t.find("\"number\":2,\"name\":\"dots\""), std::string::npos) << t;
  EXPECT_EQ(count(t, "\"event\":\"exit\",\"program\":\"lumenf.004\",\"status\":0"), 1u) << t;
}

// Started from text mode without the player, the first graphics frame is the
// opening picture in its palette, whole; the melt then changes the picture
// from the next frames on but never its top row.
TEST(MainPartRun, FromTextModeTheOpeningPictureShowsAtOnceAndTheMeltKeepsRowZero) {
  REQUIRE_LUMENF();
  std::filesystem::path exe =
      std::filesystem::path(lumenfPath()).parent_path() / "game" / "lumenf.exe";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "the game folder is not built";
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  args[1] = exe.parent_path().string();
  args.insert(args.end(), {"--headless", "--frames", "40", "--record", scratch.path("out").string(),
                           "--png", "all", "--program", "lumenf.004"});
  RunResult r = runLumenf(args, scratch);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* member : {"LOGO2.PIX", "LOGO1.PAL"})
    runLumenf({"archive", "extract", exe.string(), member, scratch.path("data").string()}, scratch);
  std::string pix = readFile(scratch.path("data/LOGO2.PIX"));
  std::string pal = readFile(scratch.path("data/LOGO1.PAL"));
  ASSERT_EQ(pix.size(), 64000u);
  ASSERT_EQ(pal.size(), 768u);
  auto frame = [&](int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    return readPng(scratch.path("out") / name);
  };
  // The picture as the double-scanned 320x400 screen shows it.
  auto isOpening = [&](const Rgb& f) {
    if (f.width != 320 || f.height != 400) return false;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint8_t* c = f.at(x, y);
        uint8_t v = uint8_t(pix[size_t(y / 2) * 320 + size_t(x)]);
        for (int k = 0; k < 3; ++k)
          if (c[k] != dacTo8(uint8_t(pal[3 * v + k]))) return false;
      }
    return true;
  };
  int first = -1;
  for (int n = 0; n < 3 && first < 0; ++n)
    if (isOpening(frame(n))) first = n;
  ASSERT_GE(first, 0) << "none of the first frames is the opening picture";
  // Frames 0 .. first - 1 are the mode change; before it nothing else shows.
  Rgb opening = frame(first);
  bool melted = false;
  for (int n = first + 1; n < 40; ++n) {
    Rgb f = frame(n);
    ASSERT_EQ(f.rgb.size(), opening.rgb.size()) << "frame " << n;
    melted = melted || f.rgb != opening.rgb;
    // Row 0 is scan lines 0 and 1.
    EXPECT_TRUE(std::equal(f.rgb.begin(), f.rgb.begin() + 2 * 320 * 3, opening.rgb.begin()))
        << "row 0 changed in frame " << n;
  }
  EXPECT_TRUE(melted) << "the melt did not start";
}

}  // namespace
}  // namespace wholerun
