// Starts build/lumenf as a child process (no shell: the arguments go as
// they are) with a private XDG_DATA_HOME, and collects its exit status,
// output and host CPU time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wholerun {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  double cpuSeconds = 0;   // user + system time of the child
  double wallSeconds = 0;  // for reports only
};

// Path of build/lumenf from LUMENF_BUILD_DIR ("" when unknown or missing).
std::string lumenfPath();

class Scratch {
 public:
  Scratch();  // a fresh temporary folder with game/, user/, c/ and data/
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path path(const std::string& sub) const { return root_ / sub; }
  // --game-dir, --user-dir and --drive-c of this folder.
  std::vector<std::string> folderOptions() const;

 private:
  std::filesystem::path root_;
};

// `hostEnv`: NAME=VALUE strings added to the child's environment.
RunResult runLumenf(const std::vector<std::string>& args, const Scratch& scratch,
                    const std::vector<std::string>& hostEnv = {});

// Starts lumenf, waits (blocking on its stderr, no timers) until it has
// written its first progress line, then sends it `signo` and collects it.
RunResult signalLumenf(const std::vector<std::string>& args, const Scratch& scratch, int signo);

std::string readFile(const std::filesystem::path& path);
// Name -> contents and modification time of every entry of a folder.
std::string listing(const std::filesystem::path& folder);

}  // namespace wholerun
