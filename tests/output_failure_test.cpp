// Outputs that cannot be written: the run says what failed once and ends
// with its own exit status; containers the encoder cannot make are refused
// before the run; a file size limit is reported like a full disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <sstream>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// before anything that starts lumenf.
#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

// Distinct from the 2 expected for a refused option, so a test can tell a run that failed while
// writing from one that never began.
constexpr int kExitOutputFailed = 4;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The list ends with "--" and the frame count, the program's own argument. Callers add lumenf
// options at end() - 2, which puts them before the "--".
std::vector<std::string> waitRun(const Scratch& scratch, const std::string& frames) {
  std::vector<std::string> args = scratch.folderOptions();
  args.insert(args.end(), {"--headless", "--program", "testtone.exe", "--", frames});
  return args;
}

TEST(OutputFailure, AnUnwritableTraceEndsTheRunWithItsOwnStatusSaidOnce) {
  REQUIRE_LUMENF();
  // On Linux this device opens normally but fails every write with ENOSPC, so the failure comes
  // while writing and not at opening.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  Scratch scratch;
  std::vector<std::string> args = waitRun(scratch, "100");
  args.insert(args.end() - 2, {"--trace", "/dev/full"});
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, kExitOutputFailed) << r.err;
  EXPECT_EQ(count(r.err, "/dev/full: write failed"), 1u) << r.err;
}

TEST(OutputFailure, UnknownVideoContainersAreRefusedBeforeTheRun) {
  REQUIRE_LUMENF();
  for (const char* name : {"x", "x.gif", "x.avi", "x.mp3"}) {
    SCOPED_TRACE(name);
    Scratch scratch;
    const fs::path video = scratch.path(name);
    std::vector<std::string> args = waitRun(scratch, "10");
    args.insert(args.end() - 2, {"--video", video.string()});
    RunResult r = runLumenf(args, scratch);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--video"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".mp4"), std::string::npos) << "names what it can make: " << r.err;
    EXPECT_EQ(r.out.find("testtone"), std::string::npos) << "the run never started";
    // rfind with position 0 matches only at the start of the name, so this catches any leftover
    // beginning with x; the scratch folder's own game, user, c and data do not.
    for (const auto& entry : fs::directory_iterator(scratch.path("")))
      EXPECT_EQ(entry.path().filename().string().rfind('x', 0), std::string::npos)
          << entry.path() << " left behind";
  }
}

// Runs lumenf with a file size limit, as `ulimit -f` would.
RunResult runLimited(const std::vector<std::string>& args, const Scratch& scratch, rlim_t bytes) {
  // A child inherits its parent's limits, so the test process lowers its own around the call. Only
  // the soft limit changes: an unprivileged process can raise that back up to the hard one, but
  // could not undo a lowered hard limit.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
  RunResult r = runLumenf(args, scratch);
  setrlimit(RLIMIT_FSIZE, &old);
  return r;
}

TEST(OutputFailure, AFileSizeLimitIsAFullDiskAndTheFrameLogKeepsWholeLines) {
  REQUIRE_LUMENF();
  Scratch scratch;
  std::vector<std::string> args = scratch.folderOptions();
  args.insert(args.end(), {"--headless", "--record", scratch.path("out").string(), "--program",
                           "testwait.exe", "--", "3000"});
  // frames.tsv reaches the limit after a few hundred frames.
  RunResult r = runLimited(args, scratch, 40000);
  EXPECT_EQ(r.status, kExitOutputFailed) << r.err;
  EXPECT_EQ(count(r.err, "frames.tsv: write failed"), 1u) << r.err;
  const std::string tsv = readFile(scratch.path("out/frames.tsv"));
  ASSERT_FALSE(tsv.empty());
  EXPECT_EQ(tsv.back(), '\n') << "no cut line at the end";
  std::istringstream lines(tsv);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(count(line, "\t"), 4u) << "line " << number << ": " << line;
    ++number;
  }
  EXPECT_GT(number, 100);
  EXPECT_LT(number, 3000) << "the run ended at the failure";
}

}  // namespace
}  // namespace wholerun
