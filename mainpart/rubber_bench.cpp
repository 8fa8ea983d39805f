// Host time of one rubber-figures frame with two 35-point figures on the
// screen (eight simulation steps, the textured triangles into the compose
// buffer, the boxes to the page and back from the background) against the
// 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include <vector>

#include "mainpart/rubber.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

constexpr int kCols = 5, kRows = 7;

// A 5 x 7 grid of points 10 pixels apart with its cell springs, diagonals
// and two triangles a cell, counter-clockwise on screen.
struct Mesh {
  std::vector<RubberPoint> points;
  std::vector<RubberSpring> springs;
  std::vector<RubberTexel> texels;
  std::vector<uint32_t> triangles;
  std::array<RubberSpringType, 2> types{
      {{-10 * 0xC00, 0, 0xC00, 1500}, {-14 * 0xC00, 0, 0xC00, 1500}}};
  std::vector<uint8_t> texture = std::vector<uint8_t>(65536, 0xC5);
  RubberFigure figure;

  Mesh(int cx, int cy, int32_t vx) {
    auto at = [](int c, int r) { return uint32_t(r * kCols + c); };
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        points.push_back({(cx + 10 * c) << 16, (cy + 10 * r) << 16, vx, 0});
        texels.push_back({int16_t(10 * c), int16_t(10 * r)});
        if (c + 1 < kCols) springs.push_back({65536, at(c, r), at(c + 1, r), 0});
        if (r + 1 < kRows) springs.push_back({65536, at(c, r), at(c, r + 1), 0});
        if (c + 1 < kCols && r + 1 < kRows) {
          springs.push_back({65536, at(c, r), at(c + 1, r + 1), 1});
          springs.push_back({65536, at(c + 1, r), at(c, r + 1), 1});
          for (uint32_t k :
               {at(c, r), at(c, r + 1), at(c + 1, r), at(c + 1, r), at(c, r + 1), at(c + 1, r + 1)})
            triangles.push_back(k);
        }
      }
    figure.n = uint32_t(points.size());
    figure.s = uint32_t(springs.size());
    figure.p = 2;
    figure.t = uint32_t(triangles.size() / 3);
    figure.shown = int32_t(figure.t);
    figure.points = points.data();
    figure.springs = springs.data();
    figure.types = types.data();
    figure.texels = texels.data();
    figure.triangles = triangles.data();
    figure.texture = texture.data();
    figure.state = kPresent;
  }
};

void BM_RubberFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  pc::Machine& m = *f.machine;
  runtime::setUnchained(m);
  const RubberLengthTable table = rubberLengthTable();
  RubberWorld world{-140 << 16, -47 << 16, 142 << 16, 84 << 16, 5, 31, 5};
  Mesh a(-120, -20, 0x4000), b(20, 0, -0x3000);
  std::vector<uint8_t> background(64000, 3), compose(64000, 3);
  Polygon poly;
  uint32_t page = 0;
  for (auto _ : state) {
    for (int step = 0; step < kRubberStepsPerFrame; ++step)
      for (Mesh* mesh : {&a, &b}) {
        stepSprings(mesh->figure, table);
        stepPoints(mesh->figure, world);
      }
    for (Mesh* mesh : {&a, &b}) drawFigure(mesh->figure, compose.data(), poly);
    for (Mesh* mesh : {&a, &b})
      copyRegionToPage(m, compose.data(), boxUnion(mesh->figure.box, mesh->figure.saved[page]),
                       page ? 16000 : 0);
    for (Mesh* mesh : {&a, &b}) {
      restoreRegion(compose.data(), background.data(), mesh->figure.box);
      mesh->figure.saved[page] = mesh->figure.box;
    }
    page ^= 1;
  }
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_RubberFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
