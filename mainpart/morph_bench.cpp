// Host time of one morph step (two warps of ten mesh polygons each and the
// blend of 46400 pixels through a 64 KB table) against the 14.27 ms a
// display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/morph.h"
#include "mainpart/polygon.h"
#include "runtime/display_frame_bench.h"

namespace mainpart {
namespace {

// The x, y pairs of the 40 mesh points over the 232x200 area; the first four are its corners.
const int kLayout[40][2] = {
    {0, 0},     {232, 0},   {0, 200},   {232, 200}, {116, 0},   {70, 40},  {116, 24},  {162, 40},
    {100, 50},  {132, 50},  {80, 75},   {152, 75},  {70, 100},  {95, 88},  {137, 88},  {162, 100},
    {104, 128}, {45, 65},   {70, 125},  {162, 125}, {187, 65},  {96, 150}, {136, 150}, {80, 150},
    {152, 150}, {30, 95},   {102, 178}, {130, 178}, {202, 95},  {60, 160}, {172, 160}, {0, 120},
    {30, 140},  {202, 140}, {232, 120}, {116, 188}, {116, 200}, {85, 175}, {147, 175}, {126, 126},
};

void BM_MorphStep(benchmark::State& state) {
  int32_t a[80], b[80], between[80];
  for (int i = 0; i < 40; ++i) {
    a[2 * i] = kLayout[i][0], a[2 * i + 1] = kLayout[i][1];
    // Points 5 ... 39 shift by (6, 4), so the two meshes differ and the in-between one moves with
    // p.
    b[2 * i] = kLayout[i][0] + (i > 4 ? 6 : 0), b[2 * i + 1] = kLayout[i][1] + (i > 4 ? 4 : 0);
  }
  std::vector<uint8_t> texA(65536), texB(65536), source(64000), target(64000), out(64000);
  // Texture A changes from byte to byte along a row, B only from row to row.
  for (int i = 0; i < 65536; ++i)
    texA[size_t(i)] = uint8_t(i * 7), texB[size_t(i)] = uint8_t(i / 256);
  std::vector<std::vector<uint8_t>> t(16, std::vector<uint8_t>(65536));
  std::array<const uint8_t*, 16> tables;
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < 65536; ++i) t[size_t(k)][size_t(i)] = uint8_t((i >> 8) + k);
    tables[size_t(k)] = t[size_t(k)].data();
  }
  Polygon poly;
  int p = 0;
  for (auto _ : state) {
    inBetweenMesh(a, b, p, between);
    morphWarp(poly, target.data(), texB.data(), between, b);
    morphWarp(poly, source.data(), texA.data(), between, a);
    morphBlend(tables, p, source.data(), target.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    // Steps 0 ... 30 in turn, as in a run that skips none, so both index orders of morphBlend are
    // timed: 16 steps one way, 15 the other.
    p = (p + 1) % 31;
  }
  state.counters["display_frame_ms"] = runtime::kDisplayFrameMs;
  // Thousands of steps per second, inverted, are milliseconds per step: 2000 steps in one second
  // give 2, and 1 / 2 is 0.5 ms.
  state.counters["step_ms"] = benchmark::Counter(
      double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MorphStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
