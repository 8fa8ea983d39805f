// The same deterministic run twice gives byte-identical captures; a program
// that only waits costs the host (nearly) no CPU time in either clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;

// A macro rather than a function because GTEST_SKIP() returns from the function it stands in; from
// a helper it would end the helper alone and the test body would go on.
#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

// Every file a recorded run leaves, by name. `gameDir`: the game folder to
// use instead of the scratch one.
std::map<std::string, std::string> capture(const std::vector<std::string>& programArgs,
                                           RunResult& result, const std::string& gameDir = {}) {
  // The folder lives only as long as this call, so the files are read into memory before returning
  // and the two runs of a test never share a folder.
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  // Index 1 is the value after --game-dir, which relies on folderOptions() listing that pair
  // first.
  if (!gameDir.empty()) args[1] = gameDir;
  // The trace goes into the recording folder too, so the loop below picks it up and it is compared
  // like the pictures.
  args.insert(args.end(), {"--headless", "--record", scratch.path("out").string(), "--png", "all",
                           "--trace", scratch.path("out/trace.jsonl").string()});
  args.insert(args.end(), programArgs.begin(), programArgs.end());
  result = runLumenf(args, scratch);
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(scratch.path("out")))
    files[e.path().filename().string()] = readFile(e.path());
  return files;
}

TEST(Determinism, TheSameRunTwiceGivesByteIdenticalCaptures) {
  REQUIRE_LUMENF();
  const std::vector<std::string> runs[] = {
      {"--program", "testpic.exe", "--", "12"},
      {"--program", "testtone.exe", "--", "20"},
      {"--keys", "@3:a,b", "--program", "testrun.exe", "--", "testkey.exe"},
  };
  for (const auto& run : runs) {
    // Element 1 labels a failure: testpic.exe, testtone.exe or, for the run with keys, @3:a,b.
    SCOPED_TRACE(run[1]);
    RunResult first, second;
    auto a = capture(run, first);
    auto b = capture(run, second);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);
    for (const char* needed : {"frames.tsv", "trace.jsonl", "audio.wav"})
      EXPECT_TRUE(a.count(needed)) << needed;
    size_t pngs = 0;
    // The comparison adds 1 for a name that starts with "frame-"; frames.tsv differs at the sixth
    // character and adds 0.
    for (const auto& [name, bytes] : a) pngs += name.rfind("frame-", 0) == 0;
    // --png all: one picture per logged frame.
    size_t frames = size_t(std::count(a["frames.tsv"].begin(), a["frames.tsv"].end(), '\n')) - 1;
    // One line of frames.tsv is the header, so a log with 4 newlines stands for 3 frames and needs
    // 3 pictures.
    EXPECT_EQ(pngs, frames);
    EXPECT_GE(pngs, 3u);
    EXPECT_FALSE(a["frames.tsv"].empty());
    // Equal sizes, together with each name of the first run being found in the second, mean that
    // both runs left the same set of names.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
      SCOPED_TRACE(name);
      // This has to stop the test before b[name] is used, since operator[] would add an empty
      // entry for a missing name.
      ASSERT_TRUE(b.count(name));
      EXPECT_TRUE(bytes == b[name]) << "differs between the two runs";
    }
  }
}

TEST(Determinism, TheShowTwiceGivesByteIdenticalCaptures) {
  REQUIRE_LUMENF();
  fs::path game = fs::path(lumenfPath()).parent_path() / "game";
  if (!fs::exists(game / "lumenf.exe")) GTEST_SKIP() << "the game folder is not built";
  const std::vector<std::string> run = {"--autoplay", "--frames", "240"};
  RunResult first, second;
  auto a = capture(run, first, game.string());
  auto b = capture(run, second, game.string());
  // The statuses are compared with each other, not with 0; the trace check below establishes that
  // lumenf.exe appears in the run.
  EXPECT_EQ(first.status, second.status);
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(a["trace.jsonl"].find("\"program\":\"lumenf.exe\""), std::string::npos);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(b.count(name));
    EXPECT_TRUE(bytes == b[name]) << "differs between the two runs";
  }
}

TEST(Determinism, AProgramThatOnlyWaitsCostsNearlyNoHostTime) {
  REQUIRE_LUMENF();
  // One second of waiting for retraces (70 frames); reported, not asserted.
  for (const char* clock : {"--deterministic", "--realtime"}) {
    Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    args.insert(args.end(), {"--headless", clock, "--program", "testwait.exe", "--", "70"});
    RunResult r = runLumenf(args, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    // The times also go into the test report, under the clock option with its dashes, for instance
    // cpu_seconds--realtime.
    std::printf("[ waiting  ] %s: 70 frames of waiting cost %.3f s of host CPU in %.3f s\n", clock,
                r.cpuSeconds, r.wallSeconds);
    ::testing::Test::RecordProperty(std::string("cpu_seconds") + clock,
                                    std::to_string(r.cpuSeconds));
  }
}

}  // namespace
}  // namespace wholerun
