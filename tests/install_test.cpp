// make install (CMake's install) into a staging folder: the installed
// lumenf finds its game folder from wherever it is started, and the manual
// page, desktop entry and icon are where a desktop looks for them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "host/child_process.h"
#include "tests/lumenf_process.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace wholerun {
namespace {
namespace fs = std::filesystem;

// Runs argv in `cwd` with `env` added; the exit status (-1 when it could not
// start).
int runIn(const std::vector<std::string>& argv, const fs::path& cwd,
          const std::vector<std::string>& env, const fs::path& log) {
  // Both arrays only point into the caller's strings, which outlive the call. posix_spawn takes
  // pointers to non-const char but leaves the text alone, hence the const_casts, and it needs a
  // null pointer at the end of each array.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order they are added. The log is opened before the change
  // of folder, so a relative log path would count from the parent's folder. O_APPEND keeps the
  // output of an earlier command when two commands share one log.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // This must follow the opening of descriptor 1, because it makes stderr a copy of whatever 1 is
  // at that moment.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly; there is no child to wait for in that case.
  if (rc != 0) return -1;
  int status = 0;
  // A signal handled by the test process can interrupt the wait, which then has to be taken up
  // again or the status would stay 0.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal is reported the way shells do it: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Install, TheInstalledCommandRunsTheShowFromAnotherFolder) {
  std::string lumenf = lumenfPath(), cmake = host::findOnPath("cmake");
  if (lumenf.empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
  if (cmake.empty()) GTEST_SKIP() << "cmake is not on PATH";
  fs::path build = fs::path(lumenf).parent_path();
  // An incomplete build skips the test, since the install step could not supply the files checked
  // below.
  if (!fs::exists(build / "game" / "lumenf.exe") || !fs::exists(build / "lumenf.1") ||
      !fs::exists(build / "lumenflare.png"))
    GTEST_SKIP() << "the game folder, manual page or icon is not built";
  Scratch scratch;
  fs::path stage = scratch.path("stage"), log = scratch.path("log.txt");
  // DESTDIR is put in front of the prefix, so /usr/bin/lumenf lands in stage/usr/bin/lumenf and
  // the real /usr is left alone. Everything after this needs the staged files, hence ASSERT.
  ASSERT_EQ(runIn({cmake, "--install", build.string(), "--prefix", "/usr"}, scratch.path("out"),
                  {"DESTDIR=" + stage.string()}, log),
            0)
      << readFile(log);
  for (const char* file : {"usr/bin/lumenf", "usr/share/lumenflare/game/lumenf.exe",
                           "usr/share/lumenflare/game/LUMENF.NFO", "usr/share/man/man1/lumenf.1",
                           "usr/share/applications/lumenflare.desktop",
                           "usr/share/icons/hicolor/256x256/apps/lumenflare.png"}) {
    EXPECT_TRUE(fs::exists(stage / file)) << file;
  }
  EXPECT_NE(readFile(stage / "usr/share/applications/lumenflare.desktop").find("Exec=lumenf"),
            std::string::npos);
  // The page source writes each dash as \-, so the text searched for is .B \-\-start WHERE.
  EXPECT_NE(readFile(stage / "usr/share/man/man1/lumenf.1").find(".B \\-\\-start WHERE"),
            std::string::npos);
  // From a folder of its own, without --game-dir.
  fs::path elsewhere = scratch.path("elsewhere");
  fs::create_directories(elsewhere);
  // The staged binary is started by its absolute path because the child changes folder first. Its
  // data and cache folders are pointed into the scratch folder to keep the run apart from the
  // user's own.
  int status = runIn({(stage / "usr/bin/lumenf").string(), "--headless", "--autoplay", "--frames",
                      "100", "--record", (elsewhere / "rec").string()},
                     elsewhere,
                     {"XDG_DATA_HOME=" + scratch.path("data").string(),
                      "XDG_CACHE_HOME=" + scratch.path("cache").string()},
                     log);
  EXPECT_EQ(status, 0) << readFile(log);
  EXPECT_EQ(readFile(log).find("does not exist"), std::string::npos) << readFile(log);
  // 100 frames and the header.
  std::string frames = readFile(elsewhere / "rec" / "frames.tsv");
  EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 101);
}

}  // namespace
}  // namespace wholerun
