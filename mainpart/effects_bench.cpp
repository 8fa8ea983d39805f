// Host time per frame of slots 1-3 (the melt's gather and plane copies, the
// dots' move pass at 12000 dots, the shatter's page copy and 30 flat
// shards), against the 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/dots.h"
#include "mainpart/main_part.h"
#include "mainpart/melt.h"
#include "mainpart/shatter.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_MeltFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  runtime::Runtime& rt = part.rt;
  runtime::setUnchained(rt.machine);
  uint32_t table = rt.allocPreferHigh(4 * kMeltPixels);
  uint32_t a = rt.allocPreferHigh(kMeltPixels), b = rt.allocPreferHigh(kMeltPixels);
  makeTable(rt, table);
  const std::vector<uint16_t> sources = meltSources(rt.ram(table, 4 * kMeltPixels));
  uint32_t page = 0;
  for (auto _ : state) {
    meltFrameFrom(rt.ram(b, kMeltPixels), sources.data(), rt.ram(a, kMeltPixels));
    runtime::putPlanes(rt.machine, page, a, 16000);
    page = page == 32000 ? 0 : page + 16000;
    std::swap(a, b);
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_MeltFrame)->Unit(benchmark::kMillisecond);

void BM_DotsFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  runtime::Runtime& rt = part.rt;
  runtime::buildCosTable(rt.cosTable);
  // The screen the effect finds: mode 13h (its window at A0000h), chained.
  runtime::setUnchained(rt.machine);
  runtime::rechain(rt.machine);
  std::vector<uint8_t> dots(4 * kDotSlots), positions(4 * kDotSlots), hits(64000);
  DotsState s;
  s.dots = dots.data();
  s.positions = positions.data();
  s.hits = hits.data();
  s.framesPassed = 1;
  while (s.active < uint32_t(kDotSlots)) {  // fill up first: the steady state
    drawDotsFrame(rt, s);
    advanceDots(rt, s);
  }
  for (auto _ : state) {
    drawDotsFrame(rt, s);
    advanceDots(rt, s);
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_DotsFrame)->Unit(benchmark::kMillisecond);

void BM_ShatterFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  runtime::Runtime& rt = part.rt;
  runtime::setUnchained(rt.machine);
  runtime::fillVideo(rt.machine, 48000, 16000, 7);
  const ShardTable start = launchShards(rt.rng);
  ShardTable shards = start;
  Polygon poly;
  uint32_t page = 0;
  int frame = 0;
  for (auto _ : state) {
    if (++frame == 240) {  // a whole run of the effect, then again
      frame = 0;
      shards = start;
    }
    runtime::copyVideo(rt.machine, page, 48000, 16000);
    moveAndDrawShards(rt.machine, shards, poly, 1, page);
    page = page == 32000 ? 0 : page + 16000;
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_ShatterFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
