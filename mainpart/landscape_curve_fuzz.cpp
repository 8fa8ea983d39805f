// libFuzzer target: the four path curves (LANDSPLX/Y/H/A.DAT) of any bytes,
// evaluated as the autopilot flies them, and the columns drawn from the
// camera they give. The curves may hold any count and any coefficients; the
// column must stay inside its rows, the map reads inside the maps, and the
// packed maps' column must be the same as the plain one.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/landscape_curve.h"
#include "mainpart/landscape.h"
#include "runtime/cos_table.h"

namespace {

constexpr size_t kGuard = 512;

struct Maps {
  std::vector<uint8_t> heights, colours, projection;
  runtime::CosTable cos{};
  Maps() : heights(mainpart::kLandMapBytes), colours(mainpart::kLandMapBytes) {
    for (size_t i = 0; i < heights.size(); ++i) {
      heights[i] = uint8_t((i * 2654435761u) >> 24);
      colours[i] = uint8_t(i * 7);
    }
    // The highest height is 255: the offset stays 0, as the flight keeps it.
    projection.resize(mainpart::kProjectionRows * 256);
    mainpart::buildProjection(projection.data());
    runtime::buildCosTable(cos);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Maps maps;
  if (size < 4) return 0;
  // Four files: each a count and its segments. The reader zero-fills what a
  // short file does not hold, so the count may promise more than is there.
  std::array<std::vector<uint8_t>, 4> files;
  std::array<mainpart::PathCurve, 4> curves{};
  const size_t part = (size - 4) / 4;
  for (int c = 0; c < 4; ++c) {
    const uint8_t* p = data + 4 + part * size_t(c);
    int32_t count = part >= 4 ? mainpart::readLe32(p) : 0;
    count = count < 0 ? 0 : std::min<int32_t>(count, 512);
    files[c].assign(size_t(count) * mainpart::kSegmentBytes, 0);
    if (part > 4) std::memcpy(files[c].data(), p + 4, std::min(files[c].size(), part - 4));
    curves[c] = {count, int32_t(data[c]) - 128, files[c].data()};
  }
  mainpart::LandCamera cam;
  cam.maxHeightOffset = 0;
  const mainpart::LandView view{maps.heights.data(), maps.colours.data(), maps.projection.data()};
  static mainpart::LandDrawing drawing(view);
  std::vector<uint8_t> guarded(kGuard + 200 + kGuard, 0xA5);
  std::vector<uint8_t> packed(mainpart::LandDrawing::kColumnBytes);
  uint8_t* rows = guarded.data() + kGuard;
  for (uint32_t step = 0; step < 4; ++step) {
    cam.pathTime = uint32_t(data[step] * 97u + step * 4099u);
    mainpart::moveAutopilot(cam, curves, 1 + data[step] % 5);
    if (cam.roll < -mainpart::kLandRollLimit || cam.roll > mainpart::kLandRollLimit ||
        cam.pitch < -mainpart::kLandPitchLimit || cam.pitch > mainpart::kLandPitchLimit ||
        cam.heightOffset < 0 || cam.heightOffset > cam.maxHeightOffset)
      std::abort();
    const mainpart::Horizon hz = mainpart::horizonFor(maps.cos, cam.roll, cam.pitch);
    const int span = hz.right - hz.left;
    // Three columns as renderLandscape draws them: both edges and one more.
    for (int k : {0, 79, int(data[step] % 80)}) {
      const int32_t phi = cam.heading + k * 16384 / 80;
      const int h0 = hz.left + span * k / 80;
      const int32_t dx = runtime::cosOf(maps.cos, uint16_t(phi + 8192)) >> 8;
      const int32_t dy = runtime::cosOf(maps.cos, uint16_t(phi - 8192)) >> 8;
      std::fill(rows, rows + 200, mainpart::kLandSky);
      mainpart::renderColumn(view, cam.x + uint32_t(dx), cam.y + uint32_t(dy), dx, dy, h0,
                             cam.heightOffset, rows);
      for (size_t g = 0; g < kGuard; ++g)
        if (guarded[g] != 0xA5 || guarded[kGuard + 200 + g] != 0xA5) std::abort();
      mainpart::drawPackedColumn(drawing, cam.x + uint32_t(dx), cam.y + uint32_t(dy), dx, dy, h0,
                                 cam.heightOffset, packed.data());
      for (int r = 0; r < 200; ++r)
        if (packed[size_t(199 - r)] != rows[r]) std::abort();
    }
  }
  return 0;
}
