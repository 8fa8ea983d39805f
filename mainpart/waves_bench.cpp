// Host time of one waves frame (the latch copy of the picture's upper rows,
// the heights scaled for the frame, the band read back, drawn and written
// plane by plane) against the 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/main_part.h"
#include "mainpart/waves.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_WavesFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  pc::Machine& m = part.rt.machine;
  runtime::setUnchained(m);
  runtime::buildCosTable(part.rt.cosTable);
  std::vector<uint8_t> picture(64000), map(kWavesMapBytes), heights(kWavesHeightBytes);
  for (int i = 0; i < 64000; ++i) picture[size_t(i)] = uint8_t(i * 7);
  for (uint32_t i = 0; i < kWavesMapBytes; ++i) map[i] = uint8_t(i % 128);
  for (uint32_t i = 0; i < kWavesHeightBytes; ++i) heights[i] = uint8_t(44 + i % 113);
  std::vector<uint8_t> columns(kWavesColumnBytes), scaled(128), planes(64000);
  buildWaveColumns(picture.data(), map.data(), columns.data());
  runtime::putChunky(m, 48000, picture.data(), 16000);
  uint32_t page = 0, phase = 0;
  uint16_t d = 0;
  for (auto _ : state) {
    runtime::copyVideo(m, page, 48000, 10880);
    scaleWaveHeights(part.rt.cosTable, heights.data() + phase * 128, d, scaled.data());
    runtime::writeGraphics(m, 5, 0);
    for (uint8_t p = 0; p < 4; ++p) {
      runtime::writeGraphics(m, 4, p);
      m.readBlock(runtime::kVideoBase + page, planes.data() + p * 16000, 16000);
    }
    drawWaveBand(columns.data(), scaled.data(), planes.data());
    runtime::writeGraphics(m, 8, 0xFF);
    for (uint8_t p = 0; p < 4; ++p) {
      runtime::writeSequencer(m, 2, uint8_t(1 << p));
      m.writeBlock(runtime::kVideoBase + page, planes.data() + p * 16000, 16000);
    }
    page = page == 32000 ? 0 : page + 16000;
    phase = (phase + 1) % 64;
    d = uint16_t((d + 64) & 0x3FFF);
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_WavesFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
