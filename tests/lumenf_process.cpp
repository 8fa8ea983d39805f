/*
 * Starts lumenf as a child process with chosen arguments, environment and folders, and gathers its
 * exit status, output and times for the tests. Both ways of running it go through spawnLumenf()
 * and then collect(); the one that sends a signal reads stderr through a pipe to learn when, the
 * other leaves stderr in a file. The output files lie in the caller's Scratch, which must
 * therefore outlive the call. A child that could not be started gives a result whose err holds the
 * reason.
 */
#include "tests/lumenf_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace wholerun {
namespace fs = std::filesystem;

std::string lumenfPath() {
  // The build puts every executable into the build folder: lumenf sits
  // beside the test and benchmark programs when LUMENF_BUILD_DIR is unset.
  std::error_code ec;
  const char* build = std::getenv("LUMENF_BUILD_DIR");
  fs::path folder = build ? fs::path(build) : fs::read_symlink("/proc/self/exe", ec).parent_path();
  fs::path p = folder / "lumenf";
  // An empty string means not built, and the tests skip on it. The error_code form makes a folder
  // that cannot be examined count as missing instead of throwing.
  return fs::exists(p, ec) ? p.string() : std::string();
}

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "lumenf-run-XXXXXX").string();
  // mkdtemp writes the unique name over the six X characters in place, which is why the pattern is
  // a modifiable string and becomes the root afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const char* sub : {"game", "user", "c", "data", "out"}) fs::create_directory(root_ / sub);
}

Scratch::~Scratch() {
  // A destructor must not throw, so a failed removal is ignored and the folder stays behind.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<std::string> Scratch::folderOptions() const {
  // The order matters to callers: one test replaces element 1 to use another game folder.
  return {"--game-dir",          path("game").string(), "--user-dir",
          path("user").string(), "--drive-c",           path("c").string()};
}

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps the
// bytes as they are, which the comparisons of captures depend on.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string listing(const fs::path& folder) {
  // Folder iteration has no fixed order; the map sorts by relative name so that two listings of an
  // unchanged folder are equal as text.
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // With the time of the last write in the entry, a file rewritten with the same bytes still
    // changes the listing.
    auto stamp = fs::last_write_time(e.path()).time_since_epoch().count();
    entries[fs::relative(e.path(), folder).string()] =
        (e.is_regular_file() ? readFile(e.path()) : "<dir>") + "@" + std::to_string(stamp);
  }
  std::string text;
  for (const auto& [name, value] : entries) text += name + "=" + value + "\n";
  return text;
}

namespace {

struct Child {
  // Zero means that no child was started, and error then says why.
  pid_t pid = 0;
  int errPipe = -1;  // read end of its stderr when asked for
  std::string error;
};

Child spawnLumenf(const std::vector<std::string>& args, const Scratch& scratch,
                  const std::vector<std::string>& hostEnv, bool pipeStderr);
RunResult collect(Child& child, const Scratch& scratch, std::string err,
                  std::chrono::steady_clock::time_point start);

}  // namespace

RunResult signalLumenf(const std::vector<std::string>& args, const Scratch& scratch, int signo) {
  auto start = std::chrono::steady_clock::now();
  Child child = spawnLumenf(args, scratch, {}, true);
  if (child.pid == 0) {
    RunResult failed;
    failed.err = child.error;
    return failed;
  }
  std::string err;
  bool signalled = false;
  char buffer[256];
  for (;;) {
    // Reading goes on after the signal until end of file, so the last messages are kept and the
    // child cannot block on a full pipe.
    ssize_t got = ::read(child.errPipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    err.append(buffer, size_t(got));
    // The whole text so far is searched because a read can end anywhere: "fra" and "me 1" only
    // match once joined. The flag limits this to one signal.
    if (!signalled && err.find("frame ") != std::string::npos) {
      ::kill(child.pid, signo);
      signalled = true;
    }
  }
  ::close(child.errPipe);
  return collect(child, scratch, err, start);
}

RunResult runLumenf(const std::vector<std::string>& args, const Scratch& scratch,
                    const std::vector<std::string>& hostEnv) {
  auto start = std::chrono::steady_clock::now();
  Child child = spawnLumenf(args, scratch, hostEnv, false);
  if (child.pid == 0) {
    RunResult failed;
    failed.err = child.error;
    return failed;
  }
  return collect(child, scratch, {}, start);
}

namespace {

Child spawnLumenf(const std::vector<std::string>& args, const Scratch& scratch,
                  const std::vector<std::string>& hostEnv, bool pipeStderr) {
  Child child;
  std::string exe = lumenfPath();
  std::vector<std::string> argvStrings{exe};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once the vector is complete, since a later insertion could move the
  // strings and leave them dangling.
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child's environment: ours without the sound variables, with a data
  // folder of its own and no display.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Only the start of an entry is compared, so "DISPLAY=" removes DISPLAY but leaves
    // WAYLAND_DISPLAY.
    for (const char* drop : {"XDG_DATA_HOME=", "BLASTER=", "ULTRASND=", "DISPLAY="})
      if (entry.rfind(drop, 0) == 0) entry.clear();
    if (!entry.empty()) envStrings.push_back(entry);
  }
  envStrings.push_back("XDG_DATA_HOME=" + scratch.path("data").string());
  // These come after the filtering, so a test can still set a variable dropped above, such as
  // DISPLAY=:55.
  envStrings.insert(envStrings.end(), hostEnv.begin(), hostEnv.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  fs::path outPath = scratch.path("stdout.txt"), errPath = scratch.path("stderr.txt");
  int pipeFds[2] = {-1, -1};
  if (pipeStderr && pipe(pipeFds) != 0) {
    child.error = "pipe failed";
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (pipeStderr) {
    // The write end becomes stderr first; only then can the original descriptors be closed in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write end, or the reading loop in signalLumenf() would never
  // see end of file.
  if (pipeStderr) ::close(pipeFds[1]);
  if (rc != 0) {
    if (pipeStderr) ::close(pipeFds[0]);
    child.error = std::string("posix_spawn: ") + std::strerror(rc);
    return child;
  }
  child.pid = pid;
  // Without a pipe this stays -1, which tells collect() to read stderr from its file. With one,
  // the number serves as a mark even after the descriptor is closed.
  child.errPipe = pipeFds[0];
  return child;
}

RunResult collect(Child& child, const Scratch& scratch, std::string err,
                  std::chrono::steady_clock::time_point start) {
  RunResult result;
  pid_t pid = child.pid;
  int wstatus = 0;
  struct rusage usage {};
  // wait4 also reports the CPU time of this child, where getrusage would add up all children
  // waited for so far. The output files are read after it, when the child has finished writing.
  while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
  }
  result.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // User and system time are added, whole seconds and microseconds apart: 1 s and 250000 us give
  // 1.25.
  result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = readFile(scratch.path("stdout.txt"));
  result.err = child.errPipe >= 0 ? std::move(err) : readFile(scratch.path("stderr.txt"));
  return result;
}

}  // namespace

}  // namespace wholerun
