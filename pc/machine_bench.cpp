// Cost of the machine's basic operations: a poll point (devices catch up,
// interrupts checked) and a byte of RAM through read8/write8.
#include <benchmark/benchmark.h>

#include "pc/machine.h"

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

}  // namespace
