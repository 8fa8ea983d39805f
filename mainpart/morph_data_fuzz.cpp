// libFuzzer target: the morph's data as the archive may hold it: two mesh
// files (FOTOn.NET, 81 bytes) of any bytes warped onto every in-between
// step, and a half-way table (FOTOS.XPL) of any bytes from which the blend
// tables are derived and the cross-fade made. Every buffer the warp and
// the blend write sits between guard bytes that must stay.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mainpart/morph.h"
#include "mainpart/polygon.h"

namespace {

constexpr size_t kGuard = 256;
constexpr uint8_t kMark = 0xA5;

bool guardsHold(const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < kGuard; ++i)
    if (b[i] != kMark || b[b.size() - 1 - i] != kMark) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t files[2][81] = {};
  for (size_t i = 0; i < 162 && i + 1 < size; ++i) files[i / 81][i % 81] = data[1 + i];
  int32_t own[2][2 * mainpart::kMorphPoints];
  mainpart::readMeshFile(files[0], own[0]);
  mainpart::readMeshFile(files[1], own[1]);

  // The texture window reads 256 rows of 256 bytes.
  static std::vector<uint8_t> texture = [] {
    std::vector<uint8_t> t(65536);
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 31 >> 3);
    return t;
  }();
  std::vector<uint8_t> warped[2];
  mainpart::Polygon poly;
  // The run goes through steps 0 ... 30.
  const int p = data[0] % 31;
  int32_t between[2 * mainpart::kMorphPoints];
  mainpart::inBetweenMesh(own[0], own[1], p, between);
  for (int k = 0; k < 2; ++k) {
    warped[k].assign(kGuard + 64000 + kGuard, kMark);
    mainpart::morphWarp(poly, warped[k].data() + kGuard, texture.data(), between, own[k]);
    if (!guardsHold(warped[k])) std::abort();
  }

  // The tables: t15 from the input, t0 ... t14 derived from it (1 MiB of
  // work, so only for inputs that reach past the meshes).
  if (size > 163) {
    static std::vector<uint8_t> storage(16 * 65536);
    std::array<uint8_t*, 16> tables;
    for (int k = 0; k < 16; ++k) tables[k] = storage.data() + size_t(k) * 65536;
    const uint8_t* rest = data + 163;
    const size_t restSize = size - 163;
    for (size_t i = 0; i < 65536; ++i) tables[15][i] = rest[(i * 257) % restSize];
    mainpart::deriveBlendTables(tables);
    std::array<const uint8_t*, 16> readOnly;
    for (int k = 0; k < 16; ++k) readOnly[k] = tables[k];
    std::vector<uint8_t> out(kGuard + 64000 + kGuard, kMark);
    mainpart::morphBlend(readOnly, p, warped[0].data() + kGuard, warped[1].data() + kGuard,
                         out.data() + kGuard);
    if (!guardsHold(out)) std::abort();
  }
  return 0;
}
