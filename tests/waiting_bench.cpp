// Host CPU time of a program that only waits for retraces for 5 seconds
// (350 retraces, polling 3DAh), in build/lumenf, in both clocks.
#include <benchmark/benchmark.h>

#include "tests/lumenf_process.h"

namespace {

// Runs the program as a child process and sums the CPU and wall times its result reports, since
// the benchmark's own CPU column does not count a child's work.
void waitFiveSeconds(benchmark::State& state, const char* clock) {
  if (wholerun::lumenfPath().empty()) {
    state.SkipWithError("build/lumenf is not built (LUMENF_BUILD_DIR)");
    return;
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    wholerun::Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    // What follows "--" is the retrace count: 350 at 70 Hz make the 5 seconds.
    args.insert(args.end(), {"--headless", clock, "--program", "testretrace.exe", "--", "350"});
    wholerun::RunResult r = wholerun::runLumenf(args, scratch);
    if (r.status != 0) state.SkipWithError(r.err.c_str());
    cpu += r.cpuSeconds;
    wall += r.wallSeconds;
  }
  state.counters["host_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["wall_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
  // The divisor is the nominal 5 seconds, not the measured wall time: 0.25 s of CPU gives 5
  // percent in either clock.
  state.counters["cpu_percent_of_5s"] =
      benchmark::Counter(cpu / 5.0 * 100.0, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(waitFiveSeconds, deterministic, "--deterministic")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// UseRealTime makes wall time the benchmark's main time.
BENCHMARK_CAPTURE(waitFiveSeconds, realtime, "--realtime")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
