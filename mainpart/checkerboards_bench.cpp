// Host time of one checkerboards frame (the echo copy into one plane, the
// frame values and row table, the one-bit board and its copy into plane 3),
// against the 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/checkerboards.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_CheckerboardsFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  pc::Machine& m = *f.machine;
  runtime::setPlanar16(m);
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  std::vector<uint8_t> history(size_t(kBoardBytes) * kBoardHistory);
  BoardMotion motion;
  motion.time = 800;  // bend and wave at full strength
  uint32_t s = 0;
  for (auto _ : state) {
    uint8_t* image = history.data() + size_t(s) * kBoardBytes;
    motion.frames += 1;
    runtime::writeSequencer(m, 0x02, uint8_t(1u << (motion.frames % 3)));
    for (uint32_t k = 0; k < uint32_t(kBoardRows); ++k)
      m.writeBlock(runtime::kVideoBase + (kBoardRows - 1 - k) * kBoardRowBytes,
                   image + k * kBoardRowBytes, kBoardRowBytes);
    BoardFrame fr = boardFrame(cos, motion, 1);
    drawBoard(fr, image);
    runtime::writeSequencer(m, 0x02, 0x08);
    m.writeBlock(runtime::kVideoBase, image, kBoardBytes);
    s = (s + 1) % kBoardHistory;
    motion.time += 1;
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_CheckerboardsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
