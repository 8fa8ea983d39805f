// Cost of the machine's basic operations: a poll point (devices catch up,
// interrupts checked), a port write, a frame of plane rows, a byte of RAM
// through read8/write8, a long jump of virtual time.
#include <benchmark/benchmark.h>

#include <vector>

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

// An unchained frame sent plane row by plane row, as the intro's zoom and
// warp send theirs: 800 times map mask and 80 bytes of one plane, through
// the separate calls ("batched" 0) or Machine::writePlaneRows (1).
void BM_PlaneRowsFrame(benchmark::State& state) {
  const bool batched = state.range(0) != 0;
  pc::Machine m(pc::MachineConfig{});
  m.cli();
  m.vga().setMode(0x13);
  m.outb(0x3C4, 0x04);
  m.outb(0x3C5, 0x06);
  std::vector<uint8_t> bytes(64000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  std::vector<pc::Machine::PlaneRow> rows;
  for (uint32_t k = 0; k < 800; ++k)
    rows.push_back({uint8_t(1 << (k % 4)), 0xA0000 + k / 4 * 80, bytes.data() + k * 80, 80});
  for (auto _ : state) {
    if (batched) {
      m.writePlaneRows(rows.data(), rows.size());
      continue;
    }
    for (const pc::Machine::PlaneRow& row : rows) {
      m.outb(0x3C4, 0x02);
      m.outb(0x3C5, row.mapMask);
      m.writeBlock(row.linear, row.source, row.bytes);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 800);
}
BENCHMARK(BM_PlaneRowsFrame)->ArgName("batched")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
