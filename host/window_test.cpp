// build/lumenf in a real window on a private Xvfb display: the test program
// testpic.exe draws 8x4 colour blocks in mode 13h (column c, row r: colour
// bits c = blue/green/red, level 16(r+1)-1 of 63; column 0 black); a
// screenshot of the display must show them at 4:3.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "host/child_process.h"
#include "host/indexed_png.h"
#include "host/spawn_testing.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1024, kScreenH = 768;

using host::testing::spawnProgram;
using host::testing::waitForProgram;

bool running(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

struct Rgb {
  int r, g, b;
};

// What testpic.exe shows in block (column c, row r).
Rgb expectedBlock(int c, int r) {
  if (c == 0) return {0, 0, 0};
  int level = dacTo8(uint8_t(16 * (r + 1) - 1));
  return {c & 1 ? level : 0, c & 2 ? level : 0, c & 4 ? level : 0};
}

struct Screen {
  std::string rgb;  // kScreenW*kScreenH*3
  Rgb at(int x, int y) const {
    size_t i = (size_t(y) * kScreenW + size_t(x)) * 3;
    return {uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2])};
  }
};

struct Box {
  int left = kScreenW, top = kScreenH, right = -1, bottom = -1;  // inclusive
};

Box nonBlack(const Screen& s) {
  Box b;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      Rgb p = s.at(x, y);
      if (p.r || p.g || p.b) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  return b;
}

bool close(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

constexpr const char* kNothingDrawn = "nothing drawn";

// The blocks are where a 4:3 picture whose last 7/8 is `box` puts them.
std::string checkPicture(const Screen& s, const Box& box) {
  if (box.right < 0) return kNothingDrawn;
  double w = (box.right - box.left + 1) * 8.0 / 7.0, h = box.bottom - box.top + 1;
  double left = box.right + 1 - w;
  if (std::abs(w / h - 4.0 / 3.0) > 0.02) {
    return "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", not 4:3";
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) {
      int x = int(left + (c + 0.5) * w / 8), y = int(box.top + (r + 0.5) * h / 4);
      Rgb got = s.at(x, y), want = expectedBlock(c, r);
      if (!close(got, want)) {
        return "block " + std::to_string(c) + "," + std::to_string(r) + " is " +
               std::to_string(got.r) + "/" + std::to_string(got.g) + "/" + std::to_string(got.b) +
               ", want " + std::to_string(want.r) + "/" + std::to_string(want.g) + "/" +
               std::to_string(want.b);
      }
    }
  return {};
}

TEST(Window, ShowsTheTestPictureAtFourToThree) {
  // build/lumenf sits beside the test executable.
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const char* build = std::getenv("LUMENF_BUILD_DIR");
  std::string lumenf = build ? (fs::path(build) / "lumenf").string()
                       : ec  ? std::string()
                             : (self.parent_path() / "lumenf").string();
  std::string xvfb = findOnPath("Xvfb"), ffmpeg = findOnPath("ffmpeg");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg (for the screenshot) is not installed";
  if (lumenf.empty() || !fs::exists(lumenf)) GTEST_SKIP() << "build/lumenf is not built";

  fs::path dir = fs::temp_directory_path() / ("lumenf-window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  for (const char* sub : {"game", "user", "c", "data"}) fs::create_directories(dir / sub);

  // Xvfb picks a free display and tells its number once it is ready.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t server = spawnProgram({xvfb, "-displayfd", "1", "-screen", "0",
                               std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24",
                               "-br", "-nolisten", "tcp"},
                              {}, fds[1]);
  ::close(fds[1]);
  ASSERT_GT(server, 0);
  std::string number;
  char ch;
  while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(server, SIGTERM);
    waitForProgram(server);
    GTEST_SKIP() << "Xvfb did not start";
  }
  std::string display = ":" + number;

  // Five seconds of realtime at most; the test ends it once it has seen the
  // picture.
  pid_t show = spawnProgram(
      {lumenf, "--program", "testpic.exe", "--frames", "350", "--game-dir", (dir / "game").string(),
       "--user-dir", (dir / "user").string(), "--drive-c", (dir / "c").string()},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
       "XDG_DATA_HOME=" + (dir / "data").string()},
      -1);
  ASSERT_GT(show, 0);

  std::string problem = "no screenshot taken";
  bool sawPicture = false;
  fs::path shot = dir / "screen.rgb";
  // Screenshots until the picture is there or the show has ended.
  for (int attempt = 0; attempt < 60; ++attempt) {
    bool wasRunning = running(show);
    pid_t grab = spawnProgram(
        {ffmpeg,     "-hide_banner", "-loglevel",
         "error",    "-nostdin",     "-y",
         "-f",       "x11grab",      "-draw_mouse",
         "0",        "-video_size",  std::to_string(kScreenW) + "x" + std::to_string(kScreenH),
         "-i",       display,        "-frames:v",
         "1",        "-f",           "rawvideo",
         "-pix_fmt", "rgb24",        shot.string()},
        {}, -1);
    ASSERT_GT(grab, 0);
    int status = waitForProgram(grab);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      std::ifstream in(shot, std::ios::binary);
      Screen s{std::string(std::istreambuf_iterator<char>(in), {})};
      if (s.rgb.size() == size_t(kScreenW) * kScreenH * 3) {
        std::string seen = checkPicture(s, nonBlack(s));
        // Once the window has gone, the screen is black again: keep what
        // was wrong with the picture while it was there.
        if (seen != kNothingDrawn || !sawPicture) problem = seen;
        sawPicture = sawPicture || seen != kNothingDrawn;
        if (problem.empty()) break;
      }
    }
    if (!wasRunning) break;
  }
  if (running(show)) ::kill(show, SIGINT);
  int showStatus = waitForProgram(show);
  ::kill(server, SIGTERM);
  waitForProgram(server);
  fs::remove_all(dir);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(WIFEXITED(showStatus)) << "lumenf ended by a signal";
}

}  // namespace
}  // namespace host
