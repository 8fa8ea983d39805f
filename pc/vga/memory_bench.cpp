// Video memory writes against memcpy of the same bytes: 64000 bytes a
// screen through Machine::write8 (byte writes) and through writeBlock, in
// chain-4 (mode 13h) and unchained with every plane enabled. Each pass
// writes other values than the last, so every byte really changes. The
// counter x_memcpy is the time of a pass over a memcpy of the same 64000
// bytes into host memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace {

constexpr uint32_t kScreen = 0xA0000;
constexpr uint32_t kBytes = 64000;

// Nanoseconds of one memcpy of kBytes (the best of many).
double memcpyNanoseconds() {
  std::vector<uint8_t> from(kBytes), to(kBytes);
  double best = 1e30;
  for (int round = 0; round < 200; ++round) {
    from[round % kBytes] = uint8_t(round);
    auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
    best = std::min(best, d.count());
  }
  return best;
}

// Mode 13h, unchained (memory mode 06h, as mode X sets it) when asked.
void setUp(pc::Machine& m, bool unchained) {
  m.vga().setMode(0x13);
  if (!unchained) return;
  m.outb(0x3C4, 0x04);
  m.outb(0x3C5, 0x06);
  m.outb(0x3C4, 0x02);
  m.outb(0x3C5, 0x0F);
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
  state.counters["x_memcpy"] =
      benchmark::Counter(double(state.iterations()) * memcpyNanoseconds() * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ByteWrites(benchmark::State& state, bool unchained) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, unchained);
  uint8_t v = 1;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kBytes; ++i) m.write8(kScreen + i, uint8_t(v + i));
    v = uint8_t(v + 7);
  }
  report(state);
}
BENCHMARK_CAPTURE(BM_ByteWrites, chain4, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ByteWrites, unchained, true)->Unit(benchmark::kMicrosecond);

void BM_BlockWrite(benchmark::State& state, bool unchained) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, unchained);
  std::vector<uint8_t> source(kBytes);
  uint8_t v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t i = 0; i < kBytes; ++i) source[i] = uint8_t(v + i);
    v = uint8_t(v + 7);
    state.ResumeTiming();
    m.writeBlock(kScreen, source.data(), kBytes);
  }
  report(state);
}
BENCHMARK_CAPTURE(BM_BlockWrite, chain4, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BlockWrite, unchained, true)->Unit(benchmark::kMicrosecond);

// Unchained with one plane enabled, as the unchained effects draw: a quarter
// of the screen's pixels, every cell read, masked and written.
void BM_BlockWriteOnePlane(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, true);
  m.outb(0x3C4, 0x02);
  m.outb(0x3C5, 0x04);
  std::vector<uint8_t> source(16000);
  uint8_t v = 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t i = 0; i < source.size(); ++i) source[i] = uint8_t(v + i);
    v = uint8_t(v + 7);
    state.ResumeTiming();
    m.writeBlock(kScreen, source.data(), uint32_t(source.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_BlockWriteOnePlane)->Unit(benchmark::kMicrosecond);

// A plane read back as the waves read their pages (read map select, one
// plane of 16000 cells).
void BM_BlockReadOnePlane(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, true);
  m.outb(0x3CE, 0x04);
  m.outb(0x3CF, 0x02);
  std::vector<uint8_t> dest(16000);
  for (auto _ : state) {
    m.readBlock(kScreen, dest.data(), uint32_t(dest.size()));
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dest.size()));
}
BENCHMARK(BM_BlockReadOnePlane)->Unit(benchmark::kMicrosecond);

// A page copied through the latches (every plane, bit mask 00h), as the
// unchained effects copy a background page.
void BM_LatchCopyPage(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, true);
  m.outb(0x3CE, 0x08);
  m.outb(0x3CF, 0x00);
  for (auto _ : state) m.copyBlock(kScreen, kScreen + 16000, 16000);
  state.SetBytesProcessed(int64_t(state.iterations()) * 16000);
}
BENCHMARK(BM_LatchCopyPage)->Unit(benchmark::kMicrosecond);

// An unchained page filled through one plane.
void BM_BlockFillOnePlane(benchmark::State& state) {
  pc::Machine m(pc::MachineConfig{});
  setUp(m, true);
  m.outb(0x3C4, 0x02);
  m.outb(0x3C5, 0x02);
  uint8_t v = 1;
  for (auto _ : state) m.fillBlock(kScreen, v++, 16000);
  state.SetBytesProcessed(int64_t(state.iterations()) * 16000);
}
BENCHMARK(BM_BlockFillOnePlane)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// The drawing steps of the planar effects, 1000 a pass: a map mask write
// (outb 3C5h), a latch store under bit mask 00h, a plane read, and a short
// one-plane fill of 24 bytes in mode 0Dh.
void BM_PlanarSteps(benchmark::State& state, int step) {
  pc::Machine m(pc::MachineConfig{});
  m.vga().setMode(0x0D);
  m.outb(0x3C4, 0x02);
  m.outb(0x3CE, 0x08);
  if (step == 1) m.outb(0x3CF, 0x00);
  uint32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (uint32_t i = 0; i < 1000; ++i) {
      switch (step) {
        case 0:
          m.outb(0x3C5, uint8_t(1 << (i & 3)));
          break;
        case 1:
          m.write8(kScreen + ((i * 41 + round) & 0x7FFF), 0);
          break;
        case 2:
          benchmark::DoNotOptimize(m.read8(kScreen + ((i * 41 + round) & 0x7FFF)));
          break;
        default:
          if ((i & 15) == 0) m.outb(0x3C5, uint8_t(1 << ((i >> 4) & 3)));
          m.fillBlock(kScreen + ((i * 40) & 0x7FFF), uint8_t(i + round), 24);
          break;
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK_CAPTURE(BM_PlanarSteps, mapMaskWrites, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanarSteps, latchStores, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanarSteps, planeReads, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanarSteps, shortFills, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
