// The intro's per-frame work: one texture-mapped frame of the zoom or the
// warp (64000 fetches into video memory), one water step (the ripple over
// 8000 cells and the render of two planes through the latches) and the
// warp's row table. A frame at 70 Hz has 14.3 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "intro/logo_warp.h"
#include "intro/spinning_zoom.h"
#include "intro/title_water.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace {

// One mapped frame into an unchained page, over a patterned texture.
void timeMappedFrames(benchmark::State& state, const intro::TextureMapping& map,
                      intro::TextureLayout layout) {
  runtime::testing::MachineFixture f;
  runtime::setUnchained(*f.machine);
  const std::vector<uint8_t> texture = runtime::testing::pattern(65536, 3);
  for (auto _ : state) intro::mapRows(*f.machine, 0, map, texture.data(), layout);
  state.SetItemsProcessed(state.iterations() * 64000);
}

void BM_MapRowsZoomFrame(benchmark::State& state) {
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  intro::ZoomState z;
  for (int i = 0; i < 200; ++i) intro::zoomUpdate(z, cos, 1);
  timeMappedFrames(state, z.map, intro::TextureLayout::k512x128);
}
BENCHMARK(BM_MapRowsZoomFrame)->Unit(benchmark::kMillisecond);

// The warp's frame with shear and row waves in: steps that change from row
// to row over the 256 x 256 texture.
void BM_MapRowsWarpFrame(benchmark::State& state) {
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  intro::WarpState s;
  s.elapsed = 800;
  intro::warpUpdate(s, cos, 1);
  timeMappedFrames(state, s.map, intro::TextureLayout::k256x256);
}
BENCHMARK(BM_MapRowsWarpFrame)->Unit(benchmark::kMillisecond);

// The texels of a frame alone, without the transfers to video memory.
void BM_MapRowTexelsFrame(benchmark::State& state) {
  const auto layout = intro::TextureLayout(state.range(0));
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  const std::vector<uint8_t> texture = runtime::testing::pattern(65536, 3);
  intro::WarpState s;
  s.elapsed = 800;
  intro::warpUpdate(s, cos, 1);
  intro::ZoomState z;
  for (int i = 0; i < 200; ++i) intro::zoomUpdate(z, cos, 1);
  const intro::TextureMapping& map = layout == intro::TextureLayout::k512x128 ? z.map : s.map;
  uint8_t planes[4][80];
  for (auto _ : state) {
    for (int r = 0; r < 200; ++r) intro::mapRow(map, texture.data(), r, layout, planes);
    benchmark::DoNotOptimize(planes);
  }
  state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_MapRowTexelsFrame)
    ->ArgName("layout")
    ->Arg(int(intro::TextureLayout::k512x128))
    ->Arg(int(intro::TextureLayout::k256x256))
    ->Unit(benchmark::kMicrosecond);

void BM_WarpUpdate(benchmark::State& state) {
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  intro::WarpState s;
  s.elapsed = 800;  // shear and waves in
  for (auto _ : state) {
    intro::warpUpdate(s, cos, 1);
    benchmark::DoNotOptimize(s.map.u[100]);
  }
}
BENCHMARK(BM_WarpUpdate)->Unit(benchmark::kMicrosecond);

// Steps of the free phases, whose ripples soon cover the water. With
// "skipping": the cells whose level stands are not drawn again, as the
// effect draws.
void BM_WaterStep(benchmark::State& state) {
  const bool skipping = state.range(0) != 0;
  runtime::testing::MachineFixture f;
  runtime::setUnchained(*f.machine);
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  std::vector<uint8_t> a(intro::kFieldBytes, 0), b(intro::kFieldBytes, 0);
  intro::dropBump(b.data(), cos, 47, 11, -71, 5, 7);
  intro::WrittenLevels written;
  int parity = 0;
  for (auto _ : state) {
    intro::rippleStep(b.data(), a.data(), false);
    intro::renderHeights(*f.machine, a.data(), 0, false, parity, skipping ? &written : nullptr);
    std::swap(a, b);
    parity ^= 1;
  }
}
BENCHMARK(BM_WaterStep)->ArgName("skipping")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RippleStep(benchmark::State& state) {
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  std::vector<uint8_t> a(intro::kFieldBytes, 0), b(intro::kFieldBytes, 0);
  intro::dropBump(b.data(), cos, 47, 11, -71, 5, 7);
  for (auto _ : state) {
    intro::rippleStep(b.data(), a.data(), false);
    std::swap(a, b);
    benchmark::DoNotOptimize(a.data());
  }
}
BENCHMARK(BM_RippleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
