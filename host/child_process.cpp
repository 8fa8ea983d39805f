/*
 * Finds a program on PATH, starts it with posix_spawn and collects its exit status. startChild
 * fills a ChildProcess with the pid and, if asked for, the write end of a pipe. That descriptor
 * then belongs to the caller until waitChild closes it, so each successful start needs a
 * waitChild.
 */
#include "host/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace host {

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? colon : colon - start);
    // An empty PATH entry is skipped rather than read as the current directory.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      // Directories can pass the X_OK test too, hence the check for a regular file.
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

bool startChild(const std::vector<std::string>& argv, bool pipeStdin, ChildProcess& child,
                std::string& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2] = {-1, -1};
  // Without O_CLOEXEC the child would inherit the write end and never see its input end. dup2
  // clears the flag on descriptor 0, so the read end survives there.
  if (pipeStdin && ::pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipeStdin) {
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // A process group of its own: Ctrl-C in the terminal goes to lumenf
  // alone, which then closes the pipe so the helper finishes its file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  // argv[0] must exist and be a path, as PATH is not searched. The error comes back as the result,
  // not in errno.
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeStdin) ::close(fds[0]);
  if (rc != 0) {
    if (pipeStdin) ::close(fds[1]);
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  child.pid = pid;
  child.stdinFd = pipeStdin ? fds[1] : -1;
  return true;
}

bool waitChild(ChildProcess& child, std::string& error) {
  if (child.stdinFd >= 0) {
    ::close(child.stdinFd);
    // Closed before waiting: a child reading to end of input would otherwise never exit.
    child.stdinFd = -1;
  }
  if (child.pid <= 0) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(child.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // A second call finds no pid and returns true at once.
  child.pid = -1;
  if (r < 0) {
    error = std::string("waiting for a helper failed: ") + std::strerror(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                            : "ended by signal " + std::to_string(WTERMSIG(status));
  return false;
}

}  // namespace host
