// Chapters of the keyless show, headless: --list gives the chapters the
// trace of a full run names, at the frames they begin, and --start to a
// chapter or a time plays exactly the full run's frames from there on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "host/chapters.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;

// frame number -> the whole frames.tsv line
std::map<uint64_t, std::string> frameLines(const std::string& tsv) {
  std::map<uint64_t, std::string> lines;
  std::istringstream in(tsv);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) lines[std::stoull(line)] = line;
  return lines;
}

// One full keyless run, shared by the tests: its frame log and the chapter
// table its trace gives.
class ChaptersRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (lumenfPath().empty()) return;
    game_ = fs::path(lumenfPath()).parent_path() / "game";
    if (!fs::exists(game_ / "lumenf.exe")) return;
    scratch_ = new Scratch;
    RunResult run = runLumenf(args({"--headless", "--autoplay", "--record", path("full"), "--trace",
                                    path("full/trace.jsonl")}),
                              *scratch_, env());
    ASSERT_EQ(run.status, 0) << run.err;
    full_ = frameLines(readFile(scratch_->path("full/frames.tsv")));
    host::ChapterTracker tracker;
    std::istringstream trace(readFile(scratch_->path("full/trace.jsonl")));
    // The trace says after which frame an event came; the chapter begins
    // with the next one.
    std::string line;
    uint64_t next = 0;
    std::vector<std::string> pending;
    while (std::getline(trace, line)) {
      int64_t frame = host::jsonIntField(line, "frame").value_or(0);
      while (next <= uint64_t(frame) && full_.count(next)) {
        pc::FrameInfo info;
        info.number = next++;
        tracker.frame(info);
      }
      tracker.traceLine(line);
    }
    pc::FrameInfo last;
    last.number = next;
    tracker.frame(last);
    traced_ = tracker.table().chapters;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  void SetUp() override {
    if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
    if (!scratch_) GTEST_SKIP() << "the game folder is not built";
  }
  static std::string path(const std::string& sub) { return scratch_->path(sub).string(); }
  static std::vector<std::string> env() { return {"XDG_CACHE_HOME=" + path("cache")}; }
  static std::vector<std::string> args(std::vector<std::string> more) {
    std::vector<std::string> a = scratch_->folderOptions();
    a[1] = game_.string();  // --game-dir: the built game
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  void traceNamesKnownChapters();
  void listGivesTheFullRunsChapters();
  // Plays from `where` for 300 frames; every line must be the full run's.
  void startsLikeTheFullRun(const std::string& where, uint64_t firstFrame) {
    SCOPED_TRACE(where);
    std::string dir = path("start-" + host::chapterKey(where));
    RunResult run = runLumenf(
        args({"--headless", "--autoplay", "--start", where, "--frames", "300", "--record", dir}),
        *scratch_, env());
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<uint64_t, std::string> played = frameLines(readFile(fs::path(dir) / "frames.tsv"));
    ASSERT_EQ(played.size(), 300u);
    EXPECT_EQ(played.begin()->first, firstFrame);
    for (const auto& [n, line] : played) {
      ASSERT_TRUE(full_.count(n)) << n;
      ASSERT_EQ(line, full_[n]) << "frame " << n;
    }
  }

  static inline Scratch* scratch_ = nullptr;
  static inline fs::path game_;
  static inline std::map<uint64_t, std::string> full_;
  static inline std::vector<host::Chapter> traced_;
};

// One test, so that the full run behind it is made once.
TEST_F(ChaptersRun, ListAndStartAgreeWithAFullRun) {
  {
    SCOPED_TRACE("the trace names the known chapters in show order");
    traceNamesKnownChapters();
  }
  {
    SCOPED_TRACE("--list");
    listGivesTheFullRunsChapters();
  }
  uint64_t planet = 0;
  for (const host::Chapter& c : traced_)
    if (c.key == "planet") planet = c.frame;
  ASSERT_GT(planet, 0u);
  startsLikeTheFullRun("planet", planet);
  startsLikeTheFullRun("main:9", planet);
  uint64_t first = 0;
  for (const auto& [n, line] : full_) {
    if (std::stoll(line.substr(line.find('\t') + 1)) >= 270000000) {
      first = n;
      break;
    }
  }
  ASSERT_GT(first, 0u);
  startsLikeTheFullRun("4:30", first);
}

void ChaptersRun::traceNamesKnownChapters() {
  const auto& known = host::knownChapterNames();
  std::vector<std::string> seen;
  for (const host::Chapter& c : traced_) {
    EXPECT_NE(std::find(known.begin(), known.end(), c.key), known.end()) << c.key;
    if (!c.alias.empty()) {
      EXPECT_NE(std::find(known.begin(), known.end(), c.alias), known.end()) << c.alias;
    }
    seen.push_back(c.alias.empty() ? c.key : c.alias);
  }
  std::vector<std::string> want = {"launcher", "setup"};
  for (int i = 1; i <= 3; ++i) want.push_back("intro:" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) want.push_back("main:" + std::to_string(i));
  want.push_back("credits");
  EXPECT_EQ(seen, want);
}

void ChaptersRun::listGivesTheFullRunsChapters() {
  RunResult run = runLumenf(args({"--list"}), *scratch_, env());
  ASSERT_EQ(run.status, 0) << run.err;
  std::ostringstream want;
  for (const host::Chapter& c : traced_) {
    // The list shows the time of the chapter's first frame in the full run.
    std::string line = full_[c.frame];
    size_t tab = line.find('\t');
    pc::Time t = pc::Time(std::stoll(line.substr(tab + 1))) * pc::kMicrosecond;
    char text[160];
    std::snprintf(text, sizeof text, "%7s  %-24s %s\n", host::clockText(t).c_str(), c.key.c_str(),
                  c.alias.c_str());
    want << text;
  }
  EXPECT_EQ(run.out.substr(0, want.str().size()), want.str());
  EXPECT_NE(run.out.find("end                      " + std::to_string(full_.size()) + " frames"),
            std::string::npos)
      << run.out;
  // The second time comes from the cache (the run itself is not timed here).
  RunResult again = runLumenf(args({"--list"}), *scratch_, env());
  EXPECT_EQ(again.out, run.out);
  EXPECT_EQ(again.err.find("finding the chapters"), std::string::npos) << again.err;
}

TEST(StartPoint, BeyondTheEndOfTheRunSaysSoAndFails) {
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
  Scratch scratch;
  // testwait.exe waits 70 frames (1 s) and ends.
  std::vector<std::string> a = scratch.folderOptions();
  for (const char* x : {"--headless", "--program", "testwait.exe", "--start", "0:05"})
    a.push_back(x);
  RunResult run = runLumenf(a, scratch);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--start 0:05: the run ended at 0:01"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace wholerun
