// The show in a real window on a private Xvfb display (SDL's dummy audio
// driver), against headless runs: one clock, so a keyless window run shows
// the headless frames at the same frame numbers, paced to real time; and a
// window run with keys typed into it (xdotool) replays headless, from the
// keys.txt it recorded, to the same frame log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "host/spawn_testing.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

namespace fs = std::filesystem;

fs::path gameFolder() { return fs::path(lumenfPath()).parent_path() / "game"; }

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

using host::testing::spawnProgram;
using host::testing::waitForProgram;

// A private X display for one test.
class Xvfb {
 public:
  Xvfb() {
    std::string server = findOnPath("Xvfb");
    if (server.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    // Xvfb picks a free display and tells its number once it is ready.
    pid_ = spawnProgram(
        {server, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char ch;
    while (pid_ > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      waitForProgram(pid_);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Frame {
  int64_t frame = 0, t_us = 0;
  std::string hashes;  // program, pixels and DAC
};

std::vector<Frame> frameLog(const fs::path& path) {
  std::vector<Frame> rows;
  std::istringstream in(readFile(path));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream cols(line);
    Frame f;
    std::string program, pixels, dac;
    cols >> f.frame >> f.t_us >> program >> pixels >> dac;
    f.hashes = program + " " + pixels + " " + dac;
    rows.push_back(f);
  }
  return rows;
}

// "slot 2 title water" / "mark 5" -> frame of each, in order of appearance.
std::vector<std::pair<std::string, int64_t>> milestones(const fs::path& trace) {
  std::vector<std::pair<std::string, int64_t>> out;
  std::istringstream in(readFile(trace));
  for (std::string line; std::getline(in, line);) {
    bool slot = line.find("\"event\":\"slot\"") != std::string::npos;
    bool mark = line.find("\"event\":\"mark\"") != std::string::npos;
    if (!slot && !mark) continue;
    int64_t frame = std::stoll(line.substr(line.find("\"frame\":") + 8));
    std::string what = line.substr(line.find("\"event\""));
    what = what.substr(0, what.find(",\"tick\""));  // a mark's tick is its own
    out.emplace_back(what, frame);
  }
  return out;
}

struct WindowRun {
  int status = -1;
  double wallSeconds = 0;
};

// lumenf --autoplay in a window on `display`; `whileRunning` is called once
// it has started and may type into it.
WindowRun runInWindow(const Scratch& s, const std::string& display, int frames,
                      const std::function<void()>& whileRunning = {}) {
  std::vector<std::string> args = {lumenfPath()};
  std::vector<std::string> folders = s.folderOptions();
  folders[1] = gameFolder().string();
  args.insert(args.end(), folders.begin(), folders.end());
  args.insert(args.end(), {"--autoplay", "--frames", std::to_string(frames), "--record",
                           s.path("out").string(), "--trace", s.path("trace.jsonl").string()});
  auto start = std::chrono::steady_clock::now();
  pid_t pid =
      spawnProgram(args, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                          "XDG_DATA_HOME=" + s.path("data").string()});
  WindowRun r;
  if (pid <= 0) return r;
  if (whileRunning) whileRunning();
  int status = waitForProgram(pid);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

RunResult runHeadless(const Scratch& s, int frames, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = s.folderOptions();
  args[1] = gameFolder().string();
  args.insert(args.end(),
              {"--headless", "--autoplay", "--frames", std::to_string(frames), "--record",
               s.path("out").string(), "--trace", s.path("trace.jsonl").string()});
  args.insert(args.end(), extra.begin(), extra.end());
  return runLumenf(args, s);
}

#define REQUIRE_WINDOW(xvfb)                                                                     \
  if (lumenfPath().empty() || !fs::exists(gameFolder() / "lumenf.exe"))                          \
    GTEST_SKIP() << "build/lumenf or the game folder is not built";                              \
  if (findOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)"; \
  if ((xvfb).display().empty()) GTEST_SKIP() << "Xvfb did not start"

// The intro and the main part up to the morph: 6100 frames, about 87 s.
TEST(WindowRun, KeylessShowsTheHeadlessFramesPacedToRealTime) {
  Xvfb xvfb;
  REQUIRE_WINDOW(xvfb);
  constexpr int kFrames = 6100;
  Scratch headless, window;
  ASSERT_EQ(runHeadless(headless, kFrames).status, 0);
  WindowRun w = runInWindow(window, xvfb.display(), kFrames);
  ASSERT_EQ(w.status, 0);

  std::vector<Frame> want = frameLog(headless.path("out/frames.tsv"));
  std::vector<Frame> got = frameLog(window.path("out/frames.tsv"));
  ASSERT_EQ(got.size(), size_t(kFrames));
  ASSERT_EQ(want.size(), size_t(kFrames));
  size_t same = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].frame, int64_t(i)) << "every frame, in order: no jump";
    same += got[i].frame == want[i].frame && got[i].hashes == want[i].hashes;
  }
  EXPECT_GE(same * 100, got.size() * 99) << same << " of " << got.size() << " frames equal";

  auto wantEvents = milestones(headless.path("trace.jsonl"));
  auto gotEvents = milestones(window.path("trace.jsonl"));
  ASSERT_EQ(gotEvents.size(), wantEvents.size());
  ASSERT_GT(gotEvents.size(), 10u);
  for (size_t i = 0; i < gotEvents.size(); ++i) {
    EXPECT_EQ(gotEvents[i].first, wantEvents[i].first);
    EXPECT_LE(std::abs(gotEvents[i].second - wantEvents[i].second), 2) << gotEvents[i].first;
  }
  // Paced: the window shows the frames at the display's 70 Hz, not faster.
  double virtualSeconds = double(got.back().t_us) / 1e6;
  EXPECT_GE(w.wallSeconds, 0.9 * virtualSeconds);
}

// Space typed three times into the window skips three effects; the run's
// keys.txt, given to a headless run, gives the same frame log and trace.
TEST(WindowRun, TypedKeysAreRecordedAndReplayHeadlessFrameForFrame) {
  Xvfb xvfb;
  REQUIRE_WINDOW(xvfb);
  std::string xdotool = findOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
  constexpr int kFrames = 1000;
  Scratch window, replay;
  WindowRun w = runInWindow(window, xvfb.display(), kFrames, [&] {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    for (int i = 0; i < 3; ++i) {
      pid_t typing = spawnProgram({xdotool, "search", "--sync", "--name", "Lumenflare",
                                   "windowfocus", "--sync", "key", "space"},
                                  {"DISPLAY=" + xvfb.display()});
      if (typing > 0) waitForProgram(typing);
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
  });
  ASSERT_EQ(w.status, 0);
  std::string keys = readFile(window.path("out/keys.txt"));
  ASSERT_NE(keys.find(":+space"), std::string::npos) << "no key reached the run: " << keys;

  ASSERT_EQ(runHeadless(replay, kFrames, {"--keys", window.path("out/keys.txt").string()}).status,
            0);
  EXPECT_EQ(readFile(replay.path("out/frames.tsv")), readFile(window.path("out/frames.tsv")));
  auto events = [](const fs::path& trace) {
    std::string text = readFile(trace);
    return text.substr(0, text.rfind("{\"frame\"", text.find("\"event\":\"end\"")));
  };
  EXPECT_EQ(events(replay.path("trace.jsonl")), events(window.path("trace.jsonl")));
  EXPECT_EQ(readFile(replay.path("out/keys.txt")), keys);
}

}  // namespace
}  // namespace wholerun
