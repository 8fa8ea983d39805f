// Host time of one plasma frame (wave step, drawing through the cell-offset
// table, the four plane writes, both scrolls) and of one star frame (clear
// and six flat polygons), against the 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "mainpart/main_part.h"
#include "mainpart/plasma.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_PlasmaFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  pc::Machine& m = part.rt.machine;
  runtime::setUnchained(m);
  const int cells = kPlasmaGrid * kPlasmaGrid;
  std::vector<PlasmaCell> a(cells, 0), b(cells, 0), c(cells, 0);
  // The previous grid stays all zero, so the first wave step has nothing to subtract; c is only
  // scratch here.
  seedGrid(b.data(), c.data());
  std::vector<uint8_t> remap(kPlasmaRemapBytes);
  // Column bytes run 0 ... 100 across a line: x = 319 gives 100, one past the last column, which
  // buildCellOffsets carries into the next row's first cell.
  for (int i = 0; i < 64000; ++i) {
    remap[size_t(2 * i)] = uint8_t((i * 7) % 100);
    remap[size_t(2 * i + 1)] = uint8_t(i % 320 * 100 / 319);
  }
  std::vector<uint32_t> offsets(64000);
  buildCellOffsets(remap.data(), offsets.data());
  PlasmaDrawing drawing(offsets.data());
  std::vector<uint8_t> planes(64000);
  PlasmaCell *prev = a.data(), *cur = b.data(), *next = c.data();
  uint32_t page = 0;
  for (auto _ : state) {
    waveStep(prev, cur, next);
    // The three grids rotate by pointer: the oldest heights become the next step's output, so no
    // cells are copied.
    PlasmaCell* old = prev;
    prev = cur;
    cur = next;
    next = old;
    drawPlasma(drawing, cur, planes.data());
    for (uint8_t p = 0; p < 4; ++p) {
      runtime::writeSequencer(m, 2, uint8_t(1 << p));
      m.writeBlock(runtime::kVideoBase + page, planes.data() + p * 16000, 16000);
    }
    // Both grids move together because the next waveStep subtracts prev cell by cell; the third is
    // overwritten and needs no scroll.
    scrollGrid(cur);
    scrollGrid(prev);
    // Cycles through pages at 0, 16000 and 32000.
    page = page == 32000 ? 0 : page + 16000;
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_PlasmaFrame)->Unit(benchmark::kMillisecond);

void BM_StarFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  pc::Machine& m = part.rt.machine;
  runtime::setUnchained(m);
  runtime::buildCosTable(part.rt.cosTable);
  Polygon poly;
  uint32_t t = 0;
  for (auto _ : state) {
    runtime::clearVideo(m, 0, 16000);
    for (int piece = 0; piece < 6; ++piece) {
      starPolygon(part.rt.cosTable, t, piece, poly);
      // Needed for each piece: the fill sets polyRows to 0, so every fill needs a fresh set-up.
      polySetup(poly);
      fillFlatUnchained(poly, m, 0, starColour(t));
    }
    // After t = 209 the star starts over, so the mean covers large early stars and small late
    // ones.
    t = (t + 1) % kStarFrames;
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_StarFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
