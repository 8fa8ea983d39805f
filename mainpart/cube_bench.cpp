// Host time of one frame of the translucent cube (page clear, pulse,
// transform, projection, back-face marks and both bit-plane passes) for
// each object, near the viewer where it covers the most screen, against the
// 14.27 ms a display frame lasts.
#include <benchmark/benchmark.h>

#include "mainpart/cube.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

void BM_CubeFrame(benchmark::State& state) {
  runtime::testing::MachineFixture f;
  MainPart part(*f.machine);
  runtime::Runtime& rt = part.rt;
  runtime::buildCosTable(rt.cosTable);
  runtime::setPlanar16(rt.machine);
  std::array<uint16_t, 3> angles{};
  std::array<int32_t, 3> position{0, 0, 600};  // the nearest bounce: the largest picture
  std::array<runtime::Vec3, kCubeVertices> work = kCubeModel;
  auto pyramidFaces = pyramidCubeFaces();
  auto finerFaces = finerCubeFaces();
  runtime::Object3D object;
  object.angles = angles.data();
  object.position = position.data();
  object.vertexCount = kCubeVertices;
  object.model = work.data();
  if (state.range(0) == 1) {
    object.faces = pyramidFaces.data();
    object.faceCount = kCubePyramidFaces;
  } else {
    object.faces = finerFaces.data();
    object.faceCount = kCubeFinerFaces;
  }
  if (!runtime::allocObjectArrays(rt.machine, rt.memory, object)) {
    state.SkipWithError("no memory for the object");
    return;
  }
  Polygon poly;
  uint32_t page = 0;
  uint16_t pulse = 0;
  CubeMotion motion;
  for (auto _ : state) {
    runtime::clearVideo(rt.machine, page, kCubePageBytes);
    pulseCubeModel(rt.cosTable, pulse, work.data());
    renderCubeObject(rt.cosTable, rt.machine, poly, object, page);
    stepCubeMotion(motion, angles.data(), 0);
    pulse = uint16_t(pulse + 93);
    page = page == 16000 ? 0 : page + kCubePageBytes;
  }
  // The Time column is the figure to hold against display_frame_ms.
  runtime::reportAgainstDisplayFrame(state);
}
BENCHMARK(BM_CubeFrame)->Arg(1)->Arg(2)->ArgName("object")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mainpart
