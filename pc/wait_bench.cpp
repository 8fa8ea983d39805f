// Host CPU time of a paced program that does nothing but wait for the
// vertical retrace for five seconds: the figure shows that waiting sleeps
// instead of spinning.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "pc/machine.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Holds virtual time to the host's monotonic clock.
class SleepingPacer : public pc::Pacer {
 public:
  void pace(pc::Time virtualNow) override {
    std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(virtualNow));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void waitForRetraces(benchmark::State& state, bool paced) {
  for (auto _ : state) {
    pc::MachineConfig config;
    pc::Machine m(config);
    SleepingPacer pacer;
    if (paced) m.setPacer(&pacer);
    double cpu0 = cpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    pc::Time end = m.now() + 5 * pc::kSecond;
    long frames = 0, reads = 0;
    while (m.now() < end) {
      while (m.inb(0x3DA) & 8) ++reads;
      while (!(m.inb(0x3DA) & 8)) ++reads;
      ++frames;
    }
    double cpu = cpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["host_cpu_ms"] = cpu * 1000;
    state.counters["wall_ms"] = wall * 1000;
    state.counters["cpu_share_pct"] = 100 * cpu / wall;
    state.counters["frames"] = double(frames);
    state.counters["port_reads"] = double(reads);
  }
}

void BM_PacedRetraceWait5s(benchmark::State& state) { waitForRetraces(state, true); }
void BM_UnpacedRetraceWait5s(benchmark::State& state) { waitForRetraces(state, false); }

BENCHMARK(BM_PacedRetraceWait5s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpacedRetraceWait5s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
