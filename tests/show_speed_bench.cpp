// The whole show as users run it, timed from outside (build/lumenf as a
// child process):
//   headless     --autoplay --headless: show seconds per host CPU second
//   record_png   --record DIR --png all: show seconds per wall second
//   make_run     tools/run-show.sh without a display (video, frame log):
//                wall seconds
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lumenf_process.h"

namespace {
namespace fs = std::filesystem;

#define REQUIRE_SHOW(state)                                                   \
  if (wholerun::lumenfPath().empty() ||                                       \
      !fs::exists(fs::path(wholerun::lumenfPath()).parent_path() / "game")) { \
    (state).SkipWithError("build/lumenf and its game folder are not built");  \
    return;                                                                   \
  }

std::string gameDir() { return (fs::path(wholerun::lumenfPath()).parent_path() / "game").string(); }

// Virtual seconds of the last line of a trace or frame log ("t_us" field or
// second column).
double lastTraceSeconds(const std::string& trace) {
  size_t at = trace.rfind("\"t_us\":");
  return at == std::string::npos ? 0 : std::atof(trace.c_str() + at + 7) * 1e-6;
}

std::vector<std::string> showArgs(const wholerun::Scratch& scratch) {
  std::vector<std::string> args = scratch.folderOptions();
  args[1] = gameDir();
  args.insert(args.end(), {"--headless", "--autoplay"});
  return args;
}

void headless(benchmark::State& state) {
  REQUIRE_SHOW(state);
  for (auto _ : state) {
    wholerun::Scratch scratch;
    std::vector<std::string> args = showArgs(scratch);
    args.insert(args.end(), {"--trace", scratch.path("out/t.jsonl").string()});
    wholerun::RunResult r = wholerun::runLumenf(args, scratch);
    if (r.status != 0) state.SkipWithError(r.err.c_str());
    const double show = lastTraceSeconds(wholerun::readFile(scratch.path("out/t.jsonl")));
    state.counters["show_s"] = show;
    state.counters["host_cpu_s"] = r.cpuSeconds;
    state.counters["show_s_per_cpu_s"] = show / r.cpuSeconds;
  }
}
BENCHMARK(headless)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void recordPngAll(benchmark::State& state) {
  REQUIRE_SHOW(state);
  for (auto _ : state) {
    wholerun::Scratch scratch;
    std::vector<std::string> args = showArgs(scratch);
    args.insert(args.end(), {"--record", scratch.path("out").string(), "--png", "all", "--trace",
                             scratch.path("out/t.jsonl").string()});
    wholerun::RunResult r = wholerun::runLumenf(args, scratch);
    if (r.status != 0) state.SkipWithError(r.err.c_str());
    const double show = lastTraceSeconds(wholerun::readFile(scratch.path("out/t.jsonl")));
    state.counters["wall_s"] = r.wallSeconds;
    state.counters["host_cpu_s"] = r.cpuSeconds;
    state.counters["show_s_per_wall_s"] = show / r.wallSeconds;
  }
}
BENCHMARK(recordPngAll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// tools/run-show.sh in a folder of its own, as `make run` starts it on a
// machine without a display.
void makeRun(benchmark::State& state) {
  REQUIRE_SHOW(state);
  const char* source = std::getenv("LUMENF_SOURCE_DIR");
  const fs::path script = fs::path(source ? source : ".") / "tools" / "run-show.sh";
  if (!fs::exists(script)) {
    state.SkipWithError("tools/run-show.sh not found (LUMENF_SOURCE_DIR)");
    return;
  }
  for (auto _ : state) {
    wholerun::Scratch scratch;
    const std::string build = fs::path(wholerun::lumenfPath()).parent_path().string();
    const std::string data = scratch.path("data").string();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(scratch.path("user").c_str()) != 0) _exit(127);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      // Quiet: the progress line would fill the benchmark's output.
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
      execl("/bin/sh", "sh", script.c_str(), build.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("tools/run-show.sh failed");
    state.counters["wall_s"] = wall.count();
    state.counters["host_cpu_s"] = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
}
BENCHMARK(makeRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
