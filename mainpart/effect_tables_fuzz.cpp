// libFuzzer target: the tables the plasma and the waves take from the
// archive as they stand (REMAP.DAT, WAVHS.DAT, WAVMAP.DAT), of any bytes,
// through the procedures that index with them. Every output buffer sits
// between guard bytes that must stay.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mainpart/plasma.h"
#include "mainpart/waves.h"
#include "runtime/cos_table.h"

namespace {

constexpr size_t kGuard = 256;
constexpr uint8_t kMark = 0xA5;

// A buffer of `size` bytes between guards.
struct Guarded {
  explicit Guarded(size_t size, uint8_t fill = 0) : bytes(kGuard + size + kGuard, kMark) {
    std::fill(bytes.begin() + kGuard, bytes.end() - kGuard, fill);
  }
  uint8_t* data() { return bytes.data() + kGuard; }
  void check() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes[i] != kMark || bytes[bytes.size() - 1 - i] != kMark) std::abort();
  }
  std::vector<uint8_t> bytes;
};

// The input repeated to fill a table (a table is larger than inputs are),
// starting `from` bytes into it.
void tile(const uint8_t* data, size_t size, size_t from, uint8_t* out, size_t bytes) {
  from %= size;
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min(size - from, bytes - done);
    std::memcpy(out + done, data + from, n);
    done += n;
    from = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static runtime::CosTable cos = [] {
    runtime::CosTable t{};
    runtime::buildCosTable(t);
    return t;
  }();
  if (size < 2) return 0;

  // Plasma: cell offsets from the remap's byte pairs, then a page drawn.
  {
    std::vector<uint8_t> remap(mainpart::kPlasmaRemapBytes);
    tile(data, size, 0, remap.data(), remap.size());
    std::vector<uint32_t> offsets(64000);
    mainpart::buildCellOffsets(remap.data(), offsets.data());
    for (uint32_t o : offsets)
      if (o > mainpart::kPlasmaGridBytes - 4) std::abort();  // outside the grid
    std::vector<uint8_t> grid(mainpart::kPlasmaGridBytes);
    tile(data, size, 7, grid.data(), grid.size());
    Guarded planes(64000);
    mainpart::drawPlasma(grid.data(), offsets.data(), planes.data());
    planes.check();
  }

  // Waves: the column buffer from the picture and the ring map, the heights
  // from one row of the height table, and the band.
  {
    std::vector<uint8_t> picture(mainpart::kWavesPictureBytes), map(mainpart::kWavesMapBytes);
    tile(data, size, 3, picture.data(), picture.size());
    tile(data, size, 1, map.data(), map.size());
    Guarded columns(mainpart::kWavesColumnBytes);
    mainpart::buildWaveColumns(picture.data(), map.data(), columns.data());
    columns.check();
    std::vector<uint8_t> table(mainpart::kWavesHeightBytes);
    tile(data, size, 5, table.data(), table.size());
    const size_t row = data[0] % 64;
    Guarded heights(128);
    mainpart::scaleWaveHeights(cos, table.data() + row * 128, uint16_t(data[1] << 8 | data[0]),
                               heights.data());
    heights.check();
    Guarded planes(64000);
    // The band also runs on heights straight from the file.
    mainpart::drawWaveBand(columns.data(), heights.data(), planes.data());
    mainpart::drawWaveBand(columns.data(), table.data() + row * 128, planes.data());
    planes.check();
  }
  return 0;
}
