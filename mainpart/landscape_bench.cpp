// Render time of one landscape frame (detail and normal mode) on the
// virtual PC's unchained screen, against the 14.27 ms display frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mainpart/landscape.h"
#include "pc/machine.h"
#include "runtime/display_frame_bench.h"
#include "runtime/vga_services.h"

namespace {

using namespace mainpart;

struct Scene {
  Scene()
      : m(pc::MachineConfig{}),
        heights(kLandMapBytes),
        colours(kLandMapBytes),
        projection(kProjectionRows * 256) {
    runtime::setUnchained(m);
    runtime::buildCosTable(cos);
    buildProjection(projection.data());
    // Rolling hills of every size, wrapping with the map.
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        double a = 2 * M_PI / 1024;
        double h = 40 + 25 * std::sin(3 * a * x) * std::cos(2 * a * y) +
                   12 * std::sin(11 * a * (x + y)) + 6 * std::cos(29 * a * (x - 2 * y));
        heights[size_t(y) * 1024 + x] = uint8_t(std::lround(std::fmax(0, h)));
        colours[size_t(y) * 1024 + x] = uint8_t(96 + (heights[size_t(y) * 1024 + x] >> 3));
      }
    cam.heightOffset = 50;
    cam.maxHeightOffset = 255 - 83;
  }
  pc::Machine m;
  runtime::CosTable cos{};
  std::vector<uint8_t> heights, colours, projection;
  LandCamera cam;
};

void renderFrames(benchmark::State& state, bool detail) {
  Scene s;
  s.cam.detail = detail;
  LandDrawing drawing(LandView{s.heights.data(), s.colours.data(), s.projection.data()});
  uint32_t page = 0;
  for (auto _ : state) {
    renderLandscape(s.m, s.cos, drawing, s.cam, page);
    s.cam.y += 1u << 21;  // half a cell a frame
    s.cam.heading += 40;
    s.cam.roll = 800;
    page = (page + runtime::kPageSize) % 48000;
  }
  // The Time column is the render time; the display frame for comparison.
  runtime::reportAgainstDisplayFrame(state);
}

void BM_LandscapeFrameDetail(benchmark::State& state) { renderFrames(state, true); }
void BM_LandscapeFrameNormal(benchmark::State& state) { renderFrames(state, false); }
BENCHMARK(BM_LandscapeFrameDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandscapeFrameNormal)->Unit(benchmark::kMillisecond);

}  // namespace
