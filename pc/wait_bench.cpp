// Host CPU time of a paced program that does nothing but wait for the
// vertical retrace for five seconds: the figure shows that waiting sleeps
// instead of spinning.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Holds virtual time to the host's monotonic clock as a realtime host does:
// once virtual time is 2 ms ahead, it sleeps until the clock has caught up.
class SleepingPacer : public pc::Pacer {
 public:
  void pace(pc::Time virtualNow) override {
    auto due = start_ + std::chrono::nanoseconds(virtualNow);
    if (due - std::chrono::steady_clock::now() > std::chrono::milliseconds(2))
      std::this_thread::sleep_until(due);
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

// Host time of one display frame of a program that draws nothing and only
// waits: the machine's own floor (poll points, device catch-up, scan-out of
// an unchanged mode 13h screen, the timer's interrupt). One iteration is one
// display frame; "activity_per_frame" counts the machine calls it made.
namespace waited {

enum class Wait { Spin, Idle, Timer };

void waitedFrames(benchmark::State& state, Wait how) {
  pc::Machine m(pc::MachineConfig{});
  m.vga().setMode(0x13);
  // A frame timer as the show's: IRQ0 about once a display frame, its
  // handler only acknowledges and counts.
  uint64_t ticks = 0;
  pc::FarPtr handler = m.registerEntry(
      [&](pc::Regs&) {
        ++ticks;
        m.outb(0x20, 0x20);
      },
      "bench timer");
  m.setVector(8, handler);
  m.outb(0x43, 0x36);
  m.outb(0x40, uint8_t(17045 & 0xFF));
  m.outb(0x40, uint8_t(17045 >> 8));
  m.outb(0x21, 0xFE);
  m.sti();
  const uint64_t frames0 = m.vga().framesCompleted();
  const uint64_t activity0 = m.activity();
  for (auto _ : state) {
    switch (how) {
      case Wait::Spin:  // while (inb(3DAh) & 8); while (!(inb(3DAh) & 8));
        while (m.inb(0x3DA) & 8) {
        }
        while (!(m.inb(0x3DA) & 8)) {
        }
        break;
      case Wait::Idle:  // the same, idling between the reads
        while (m.inb(0x3DA) & 8) m.idle();
        while (!(m.inb(0x3DA) & 8)) m.idle();
        break;
      case Wait::Timer: {  // until the timer's interrupt came, looking at 3DAh
        const uint64_t seen = ticks;
        while (ticks == seen) {
          benchmark::DoNotOptimize(m.inb(0x3DA));
          m.idle();
        }
        break;
      }
    }
  }
  const double frames = double(m.vga().framesCompleted() - frames0);
  state.counters["display_frames"] = frames;
  state.counters["activity_per_frame"] = double(m.activity() - activity0) / frames;
  state.counters["us_per_display_frame"] =
      benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WaitedFrame_RetraceSpin(benchmark::State& s) { waitedFrames(s, Wait::Spin); }
void BM_WaitedFrame_RetraceIdle(benchmark::State& s) { waitedFrames(s, Wait::Idle); }
void BM_WaitedFrame_TimerIdle(benchmark::State& s) { waitedFrames(s, Wait::Timer); }
BENCHMARK(BM_WaitedFrame_RetraceSpin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitedFrame_RetraceIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitedFrame_TimerIdle)->Unit(benchmark::kMicrosecond);

}  // namespace waited
