// The viewer in a real window on a private Xvfb display, driven by xdotool:
// Pause holds virtual time, F10 jumps to the next chapter's first frame, and
// F12 writes exactly the picture the screen shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "host/child_process.h"
#include "host/spawn_testing.h"
#include "tests/lumenf_process.h"

namespace wholerun {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts lumenf on a virtual X server of its own, presses keys through xdotool and
// judges the result from the files the run leaves in a scratch folder. The frame log frames.tsv is
// the main witness: it is polled while the program is still writing it, both to know when to press
// a key and to see what the key did. The F10 and F5 tests then run lumenf headless from the same
// frame and compare log lines, while the F12 test compares a screenshot with a grab of the
// display. The fixture must have the server up before the show starts, and ends them in the
// opposite order.
constexpr int kScreenW = 1024, kScreenH = 768;

using host::testing::spawnProgram;
using host::testing::waitForProgram;

// The output of a short helper program.
std::string output(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  // If the program cannot be started, closing the write end below leaves the pipe without a
  // writer, so the read ends at once and the result is empty.
  pid_t pid = spawnProgram(argv, env, fds[1]);
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  // The pipe is drained before the wait: a program with more output than the pipe holds would
  // block in its write and never exit.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  ::close(fds[0]);
  if (pid > 0) waitForProgram(pid);
  return out;
}

// Counts the header too, so a log of 100 lines holds 99 frames. A file that does not exist yet
// counts as 0, which lets callers poll before the log is created.
size_t lineCount(const fs::path& file) {
  std::ifstream in(file);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// frame number -> frames.tsv line
std::map<uint64_t, std::string> frameLines(const fs::path& file) {
  std::map<uint64_t, std::string> lines;
  std::ifstream in(file);
  std::string line;
  // The first line is the header; std::stoull would throw on it. On the other lines it reads the
  // leading frame number and stops at the tab. A frame number that occurs twice keeps its later
  // line, so after a replay the map holds the replayed frames.
  std::getline(in, line);
  while (std::getline(in, line)) lines[std::stoull(line)] = line;
  return lines;
}

// Owns the two child processes of a test, the X server and the show. GoogleTest makes a new
// fixture for each test, so no display, window or scratch folder is shared between tests.
class ViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
    xvfb_ = host::findOnPath("Xvfb");
    xdotool_ = host::findOnPath("xdotool");
    ffmpeg_ = host::findOnPath("ffmpeg");
    if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    if (ffmpeg_.empty()) GTEST_SKIP() << "ffmpeg (for screen grabs) is not installed";
    game_ = fs::path(lumenfPath()).parent_path() / "game";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // With -displayfd the server picks a free display number itself and writes it to the pipe once
    // it accepts connections. Reading that line therefore gives the number and also waits until
    // the server is ready.
    server_ = spawnProgram({xvfb_, "-displayfd", "1", "-screen", "0",
                            std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24",
                            "-br", "-nolisten", "tcp"},
                           {}, fds[1]);
    ::close(fds[1]);
    ASSERT_GT(server_, 0);
    std::string number;
    char ch;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    // The pipe closed without a digit, so the server ended before it had a display.
    if (number.empty()) GTEST_SKIP() << "Xvfb did not start";
    display_ = ":" + number;
  }
  // Runs after a skipped or failed SetUp as well, hence the checks for pids still at -1. The show
  // goes first because it is a client of the server.
  void TearDown() override {
    if (show_ > 0) {
      ::kill(show_, SIGINT);
      waitForProgram(show_);
    }
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      waitForProgram(server_);
    }
  }
  // XDG_PICTURES_DIR points at the scratch "out" folder, which is where the F12 test looks for its
  // screenshot. The dummy audio driver lets the show play without a sound device.
  std::vector<std::string> displayEnv() const {
    return {"DISPLAY=" + display_,
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "XDG_DATA_HOME=" + scratch_.path("data").string(),
            "XDG_CACHE_HOME=" + scratch_.path("cache").string(),
            "XDG_PICTURES_DIR=" + scratch_.path("out").string()};
  }
  // Starts lumenf in a 960x720 window and waits for it to be there.
  void startShow(std::vector<std::string> more) {
    std::vector<std::string> argv = {lumenfPath()};
    for (const std::string& a : scratch_.folderOptions()) argv.push_back(a);
    // The game folder's value is at index 1 of folderOptions(), and the program name in front
    // moves it to 2. The headless runs below have no program name in their list and set index 1.
    argv[2] = game_.string();
    argv.insert(argv.end(), {"--window", "960x720"});
    argv.insert(argv.end(), more.begin(), more.end());
    show_ = spawnProgram(argv, displayEnv(), -1);
    ASSERT_GT(show_, 0);
    // --sync makes xdotool block until a visible window with that name exists.
    std::string ids = output(
        {xdotool_, "search", "--sync", "--onlyvisible", "--name", "Lumenflare"}, displayEnv());
    // One id is printed per line and the first is used; without a newline the whole text is taken.
    window_ = ids.substr(0, ids.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no window";
  }
  // Returns when xdotool has exited, which says nothing about whether the show has handled the key
  // yet. Callers wait or poll afterwards.
  void key(const std::string& name) {
    output({xdotool_, "key", "--window", window_, name}, displayEnv());
  }
  // Waits (at most 30 s) until `file` has `lines` lines.
  bool waitForLines(const fs::path& file, size_t lines) {
    for (int i = 0; i < 600; ++i) {
      if (lineCount(file) >= lines) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  Scratch scratch_;
  std::string xvfb_, xdotool_, ffmpeg_, display_, window_;
  fs::path game_;
  pid_t server_ = -1, show_ = -1;
};

TEST_F(ViewerWindow, PauseHoldsVirtualTimeAndSound) {
  fs::path log = scratch_.path("out/frames.tsv");
  startShow(
      {"--program", "testtone.exe", "--record", scratch_.path("out").string(), "--", "100000"});
  ASSERT_TRUE(waitForLines(log, 100));
  key("Pause");
  // Gives the key time to take effect, so that frames still shown before the pause are in the
  // first count.
  std::this_thread::sleep_for(500ms);
  size_t before = lineCount(log);
  std::this_thread::sleep_for(2s);
  size_t after = lineCount(log);
  EXPECT_LT(after - before, 3u) << "frames went on while paused";
  key("F3");
  EXPECT_TRUE(waitForLines(log, after + 35)) << "the run goes on after F3";
  // Ctrl-C in the terminal ends a paused run too.
  key("F3");
  std::this_thread::sleep_for(300ms);
  ::kill(show_, SIGINT);
  // Stays -1 if the process is never reaped, and WIFEXITED is false for that value, so a run that
  // hangs fails the assertion below.
  int status = -1;
  for (int i = 0; i < 100; ++i) {
    pid_t done = ::waitpid(show_, &status, WNOHANG);
    if (done == show_) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "still running 5 s after Ctrl-C while paused";
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // The process is already reaped; TearDown must not signal or wait for this pid again.
  show_ = -1;
  // No sound was made while paused: the WAV holds the sound of the frames
  // shown, not of the wall time.
  std::string wav = readFile(scratch_.path("out/audio.wav"));
  size_t frames = lineCount(log) - 1;
  ASSERT_GT(wav.size(), 44u);
  // 44 bytes of WAV header, then 4 bytes for each stereo sample pair at 44100 Hz. With 200 frames
  // shown the limit is 200 / 70.086 + 0.5, about 3.35 s; sound running on through the pause of
  // over 2 s would exceed it.
  double seconds = double(wav.size() - 44) / 4.0 / 44100.0;
  EXPECT_LT(seconds, double(frames) / 70.086 + 0.5);
}

TEST_F(ViewerWindow, F10GoesToTheNextChaptersFirstFrame) {
  if (!fs::exists(game_ / "lumenf.exe")) GTEST_SKIP() << "the game folder is not built";
  fs::path log = scratch_.path("out/frames.tsv");
  startShow({"--autoplay", "--record", scratch_.path("out").string()});
  ASSERT_TRUE(waitForLines(log, 70));
  key("F10");
  // The title water ends where the spinning zoom begins: the same frame as
  // a headless --start there.
  RunResult headless = runLumenf(
      [&] {
        std::vector<std::string> a = scratch_.folderOptions();
        a[1] = game_.string();
        for (const char* x :
             {"--headless", "--autoplay", "--start", "spinning-zoom", "--frames", "20", "--record"})
          a.push_back(x);
        a.push_back(scratch_.path("headless").string());
        return a;
      }(),
      scratch_, {"XDG_CACHE_HOME=" + scratch_.path("cache").string()});
  ASSERT_EQ(headless.status, 0) << headless.err;
  auto want = frameLines(scratch_.path("headless/frames.tsv"));
  ASSERT_EQ(want.size(), 20u);
  // The map is sorted by frame number, so this is the first frame of the chapter.
  uint64_t target = want.begin()->first;
  bool reached = false;
  for (int i = 0; i < 400 && !reached; ++i) {
    std::this_thread::sleep_for(50ms);
    auto shown = frameLines(log);
    // The headless run has 20 frames, target to target + 19; once the last is logged, all of them
    // can be compared.
    reached = shown.count(target + 19) > 0;
  }
  ASSERT_TRUE(reached) << "no frame " << target << " shown";
  auto shown = frameLines(log);
  // Frames before the key, then the chapter's frames with nothing between.
  auto at = shown.find(target);
  ASSERT_NE(at, shown.end());
  ASSERT_NE(at, shown.begin());
  EXPECT_LT(std::prev(at)->first, 400u) << "frames were shown while seeking";
  // A frame missing from the window's log gives an empty string here and so fails the comparison.
  for (const auto& [n, line] : want) EXPECT_EQ(shown[n], line) << n;
}

// F5 starts the run again and plays from 10 s (701 frames) before: the
// frames there are a headless run's.
TEST_F(ViewerWindow, F5ReplaysFromTheStartToTenSecondsBack) {
  if (!fs::exists(game_ / "lumenf.exe")) GTEST_SKIP() << "the game folder is not built";
  fs::path log = scratch_.path("out/frames.tsv");
  startShow({"--autoplay", "--start", "0:20", "--record", scratch_.path("out").string()});
  ASSERT_TRUE(waitForLines(log, 70));
  key("F5");
  uint64_t target = 0;
  std::map<uint64_t, std::string> shown;
  for (int i = 0; i < 400; ++i) {
    std::this_thread::sleep_for(50ms);
    shown = frameLines(log);
    // The first frame that goes back.
    uint64_t previous = 0;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    // The log is read again from its start on each poll, so the search starts afresh too.
    target = 0;
    while (std::getline(in, line)) {
      uint64_t n = std::stoull(line);
      // A number lower than the one before marks the jump back: after 1470 followed by 770, target
      // is 770.
      if (previous && n < previous) {
        target = n;
        break;
      }
      previous = n;
    }
    // The run began at 20 s, about frame 1402, so frames ten seconds back can only come from the
    // replay.
    if (target && shown.count(target + 19)) break;
  }
  ASSERT_GT(target, 0u) << "no frame was shown again";
  RunResult headless = runLumenf(
      [&] {
        std::vector<std::string> a = scratch_.folderOptions();
        a[1] = game_.string();
        for (const char* x : {"--headless", "--autoplay", "--frames", "20", "--record"})
          a.push_back(x);
        a.push_back(scratch_.path("headless").string());
        a.push_back("--start");
        a.push_back("frame:" + std::to_string(target));
        return a;
      }(),
      scratch_, {"XDG_CACHE_HOME=" + scratch_.path("cache").string()});
  ASSERT_EQ(headless.status, 0) << headless.err;
  auto want = frameLines(scratch_.path("headless/frames.tsv"));
  ASSERT_EQ(want.size(), 20u);
  EXPECT_EQ(want.begin()->first, target);
  for (const auto& [n, line] : want) EXPECT_EQ(shown[n], line) << n;
}

// What the window shows is what the screenshot holds, 4:3, at the window's size.
TEST_F(ViewerWindow, F12WritesThePictureOnTheScreen) {
  fs::path log = scratch_.path("out/frames.tsv");
  startShow({"--program", "testpic.exe", "--record", scratch_.path("out").string()});
  ASSERT_TRUE(waitForLines(log, 30));
  key("F12");
  fs::path shot;
  for (int i = 0; i < 100 && shot.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    for (const auto& e : fs::directory_iterator(scratch_.path("out")))
      if (e.path().filename().string().rfind("lumenflare-", 0) == 0) shot = e.path();
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot in the pictures folder";
  EXPECT_EQ(shot.filename().string().substr(0, 11), "lumenflare-");
  // The note about the screenshot is gone after two seconds.
  std::this_thread::sleep_for(2500ms);
  std::string geometry = output({xdotool_, "getwindowgeometry", "--shell", window_}, displayEnv());
  // Reads one NAME=value line of the --shell output, so "WIDTH=960" gives 960; -1 means the name
  // is absent.
  auto field = [&](const std::string& name) {
    size_t at = geometry.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + name.size() + 1));
  };
  int x = field("X"), y = field("Y"), w = field("WIDTH"), h = field("HEIGHT");
  ASSERT_EQ(w, 960) << geometry;
  ASSERT_EQ(h, 720) << geometry;
  fs::path grab = scratch_.path("screen.rgb");
  output({ffmpeg_,       "-hide_banner",
          "-loglevel",   "error",
          "-nostdin",    "-y",
          "-f",          "x11grab",
          "-draw_mouse", "0",
          "-video_size", std::to_string(w) + "x" + std::to_string(h),
          "-i",          display_ + "+" + std::to_string(x) + "," + std::to_string(y),
          "-frames:v",   "1",
          "-f",          "rawvideo",
          "-pix_fmt",    "rgb24",
          grab.string()},
         {});
  std::string screen = readFile(grab);
  // 960 x 720 x 3 bytes, 2073600. The check also keeps screen[i] in range in the comparison below.
  ASSERT_EQ(screen.size(), size_t(w) * size_t(h) * 3);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str()));
  // Has to be set between the two read calls: the first fills in the file's own format, the second
  // converts to the one found here. Plain RGB matches the rgb24 layout of the grab, and the row
  // stride of 0 means rows without padding.
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 960u);
  ASSERT_EQ(image.height, 720u);
  std::string pixels(size_t(image.width) * image.height * 3, '\0');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  size_t differ = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != screen[i];
  EXPECT_EQ(differ, 0u) << "bytes of the screenshot that differ from the screen";
}

}  // namespace
}  // namespace wholerun
