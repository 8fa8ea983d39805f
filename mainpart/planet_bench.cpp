// Host time per frame of the planet (900 stars, the globe's 19000 mapped
// pixels and the copy of the frame to the chained screen), against the
// 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/main_part.h"
#include "mainpart/planet.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_PlanetFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  runtime::Runtime& rt = part.rt;
  runtime::buildCosTable(rt.cosTable);
  // The screen the effect finds: mode 13h (its window at A0000h), chained.
  // Without the mode the copy lands outside the text mode's window and
  // measures nothing of the chained stores.
  runtime::setUnchained(rt.machine);
  runtime::rechain(rt.machine);
  std::vector<uint8_t> buffer(64000), map(kPlanetMapBytes), stars(12 * kPlanetStars),
      last(4 * kPlanetStars);
  for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(16 * (1 + i % 13) + 15);
  PlanetFrame frame{buffer.data(), map.data(), stars.data(), last.data()};
  storePlanetStars(frame.stars, frame.lastOffsets, makePlanetStars(rt.cosTable, rt.rng));
  const PlanetTables tables = makePlanetTables();
  PlanetMotion s;
  for (auto _ : state) {
    PlanetMatrix g = planetMatrix(rt.cosTable, s.ga, s.gb, s.gc);
    PlanetMatrix l = planetMatrix(rt.cosTable, s.la, s.lb, s.lc);
    drawPlanetStars(frame, g);
    drawPlanetGlobe(frame, tables, g, l);
    rt.machine.writeBlock(runtime::kVideoBase, frame.buffer, 64000);
    advancePlanet(rt.cosTable, s, 1);
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_PlanetFrame)->Unit(benchmark::kMillisecond);

// The globe alone: the mapping of its pixels, without the stars and the
// copy to the screen.
void BM_PlanetGlobe(benchmark::State& state) {
  runtime::CosTable cos{};
  runtime::buildCosTable(cos);
  std::vector<uint8_t> buffer(64000), map(kPlanetMapBytes);
  for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(16 * (1 + i % 13) + 15);
  PlanetFrame frame{buffer.data(), map.data(), nullptr, nullptr};
  const PlanetTables tables = makePlanetTables();
  PlanetMotion s;
  for (auto _ : state) {
    drawPlanetGlobe(frame, tables, planetMatrix(cos, s.ga, s.gb, s.gc),
                    planetMatrix(cos, s.la, s.lb, s.lc));
    benchmark::DoNotOptimize(buffer.data());
    advancePlanet(cos, s, 1);
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_PlanetGlobe)->Unit(benchmark::kMillisecond);

void BM_PlanetTables(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(makePlanetTables());
}
BENCHMARK(BM_PlanetTables)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
