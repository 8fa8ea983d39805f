// lumenf as a terminal runs it: without a display and without --headless
// it says so and stops; Ctrl-C, which the terminal sends to the whole
// foreground process group, leaves a complete --video file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/child_process.h"
#include "tests/lumenf_process.h"

extern char** environ;

namespace wholerun {
namespace {

#define REQUIRE_LUMENF() \
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)"

TEST(TerminalSession, NoDisplayWithoutHeadlessEndsWith2AndSuggestsHeadless) {
  REQUIRE_LUMENF();
  if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "a video driver or a Wayland display is set in this environment";
  Scratch scratch;
  // runLumenf starts lumenf without DISPLAY.
  std::vector<std::string> args = scratch.folderOptions();
  for (const char* a : {"--program", "testpic.exe", "--frames", "5"}) args.push_back(a);
  RunResult r = runLumenf(args, scratch);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

// Starts lumenf as the leader of a process group of its own (a terminal's
// foreground job), its stderr into a pipe; returns its pid or -1.
pid_t startJob(const std::vector<std::string>& args, int& errPipe) {
  std::vector<std::string> argvStrings{lumenfPath()};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argvStrings[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  errPipe = fds[0];
  return pid;
}

// The highest frame number the progress lines on stderr have shown so far.
long progressFrame(const std::string& err) {
  long highest = -1;
  for (size_t at = err.find("frame "); at != std::string::npos; at = err.find("frame ", at + 6)) {
    highest = std::max(highest, std::strtol(err.c_str() + at + 6, nullptr, 10));
  }
  return highest;
}

TEST(TerminalSession, CtrlCToTheWholeJobStillFinishesTheVideo) {
  REQUIRE_LUMENF();
  std::string ffprobe = host::findOnPath("ffprobe");
  if (host::findOnPath("ffmpeg").empty() || ffprobe.empty())
    GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
  Scratch scratch;
  std::string video = scratch.path("out/show.mp4").string();
  std::vector<std::string> args = scratch.folderOptions();
  // The picture for a million frames: far longer than the test waits.
  for (const char* a : {"--headless", "--program", "testpic.exe", "--video"}) args.push_back(a);
  args.push_back(video);
  args.insert(args.end(), {"--", "1000000"});
  int errPipe = -1;
  pid_t pid = startJob(args, errPipe);
  ASSERT_GT(pid, 0);
  std::string err;
  bool signalled = false;
  char buffer[256];
  for (;;) {
    ssize_t got = ::read(errPipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    err.append(buffer, size_t(got));
    // Well into the run (the progress line shows frame 100 or more), so the
    // encoder has frames to finish however loaded the machine is.
    if (!signalled && progressFrame(err) >= 100) {
      ::kill(-pid, SIGINT);  // the terminal's Ctrl-C: every process of the job
      signalled = true;
    }
  }
  ::close(errPipe);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(signalled) << err;
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 130) << err;
  EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
  EXPECT_EQ(err.find("encoder"), std::string::npos) << err;
  EXPECT_EQ(err.find("ffmpeg"), std::string::npos) << err;
  // The file is whole: ffprobe reads a video stream with frames in it.
  std::string probeOut = scratch.path("probe.txt").string();
  host::ChildProcess probe;
  std::string why;
  int outFd = ::open(probeOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(outFd, 0);
  std::vector<std::string> probeArgs = {ffprobe,
                                        "-v",
                                        "error",
                                        "-count_frames",
                                        "-select_streams",
                                        "v:0",
                                        "-show_entries",
                                        "stream=nb_read_frames",
                                        "-of",
                                        "csv=p=0",
                                        video};
  // ffprobe writes its answer to stdout: hand it the file as stdout.
  int savedOut = ::dup(1);
  ::dup2(outFd, 1);
  bool started = host::startChild(probeArgs, false, probe, why);
  ::dup2(savedOut, 1);
  ::close(savedOut);
  ::close(outFd);
  ASSERT_TRUE(started) << why;
  EXPECT_TRUE(host::waitChild(probe, why)) << why;
  long frames = std::strtol(readFile(probeOut).c_str(), nullptr, 10);
  EXPECT_GT(frames, 10) << readFile(probeOut);
}

}  // namespace
}  // namespace wholerun
