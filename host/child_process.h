// Starting a helper program (ffmpeg) with a fixed argument vector: no shell
// is involved, so a file name is always one argument and never a command.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

// The executable `name` found on PATH, or "" when there is none.
std::string findOnPath(const std::string& name);

struct ChildProcess {
  pid_t pid = -1;
  int stdinFd = -1;  // write end of the child's standard input, or -1
};

// Starts `argv[0]` (a path) with `argv`, in a process group of its own (a
// terminal's Ctrl-C reaches only lumenf, which ends the helper cleanly). With `pipeStdin` the
// child's standard input is a pipe whose write end is returned; otherwise it reads /dev/null. False
// with a message on failure.
bool startChild(const std::vector<std::string>& argv, bool pipeStdin, ChildProcess& child,
                std::string& error);
// Closes the pipe (if any) and waits; true when the child exited with 0.
bool waitChild(ChildProcess& child, std::string& error);

}  // namespace host
