// Cost of the machine's basic operations: a poll point (devices catch up,
// interrupts checked), a byte of RAM through read8/write8, a long jump of
// virtual time.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace {

void BM_PollPoint(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  m.cli();
  for (auto _ : state) m.poll();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PollPoint);

void BM_PortWrite(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  m.cli();
  for (auto _ : state) m.outb(0x3C8, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortWrite);

void BM_RamByteWrite(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  uint32_t a = 0x10000;
  for (auto _ : state) {
    m.write8(a, uint8_t(a));
    a = (a + 1) & 0x7FFFF;
  }
  state.SetBytesProcessed(state.iterations());
}
BENCHMARK(BM_RamByteWrite);

void BM_MachineStart(benchmark::State& state) {
  for (auto _ : state) {
    pc::Machine m(pc::MachineConfig{});
    benchmark::DoNotOptimize(m.now());
  }
}
BENCHMARK(BM_MachineStart)->Unit(benchmark::kMillisecond);

// A program that computes for an hour of virtual time in one go (or a host
// that stalled): every frame still reaches the frame sink, but frames in
// which nothing changed are not drawn again.
class CountingSink : public pc::FrameSink {
 public:
  void frame(const pc::FrameInfo& info) override {
    ++frames;
    repeats += info.repeat;
  }
  uint64_t frames = 0, repeats = 0;
};

void BM_SpendAnHourOfUnchangedFrames(benchmark::State& state) {
  CountingSink sink;
  for (auto _ : state) {
    pc::Machine m(pc::MachineConfig{});
    m.setFrameSink(&sink);
    m.vga().setMode(0x13);
    m.spend(3600 * pc::kSecond);
    m.setFrameSink(nullptr);
  }
  state.counters["frames"] = double(sink.frames) / double(state.iterations());
  state.counters["drawn"] = double(sink.frames - sink.repeats) / double(state.iterations());
}
BENCHMARK(BM_SpendAnHourOfUnchangedFrames)->Unit(benchmark::kMillisecond);

}  // namespace
