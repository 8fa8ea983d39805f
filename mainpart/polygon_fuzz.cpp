// Fuzzes the polygon rasteriser: any vertex count and any 16-bit vertices
// and texture positions from the input. The textured fill writes into a
// buffer with guard bytes on both sides that must stay, and the flat fill
// into one unchained page of a machine whose other pages must stay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "mainpart/polygon.h"
#include "pc/vga/vga.h"
#include "runtime/vga_services.h"

namespace {

constexpr size_t kGuard = 1024;

pc::Machine& machine() {
  static std::unique_ptr<pc::Machine> m = [] {
    pc::MachineConfig config;
    auto root = std::filesystem::temp_directory_path() / "lumenf-polygon-fuzz";
    for (const char* d : {"game", "user", "c"}) std::filesystem::create_directories(root / d);
    config.folders = {(root / "game").string(), (root / "user").string(), (root / "c").string()};
    auto made = std::make_unique<pc::Machine>(config);
    runtime::setUnchained(*made);
    return made;
  }();
  return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  mainpart::Polygon p;
  p.polyCount = data[0] % 24;
  const uint8_t* v = data + 2;
  size_t n = (size - 2) / 6;
  for (uint32_t i = 0; i < p.polyCount && i < mainpart::kPolyMaxVertices && i < n; ++i) {
    int16_t x, y;
    std::memcpy(&x, v + 6 * i, 2);
    std::memcpy(&y, v + 6 * i + 2, 2);
    // Small coordinates most of the time, so that most polygons are drawn.
    if (data[1] & 1) {
      x = int16_t(x % 400);
      y = int16_t(y % 300);
    }
    p.polyScreen[i] = {x, y};
    p.polyTexture[i] = {int16_t(v[6 * i + 4]), int16_t(v[6 * i + 5])};
  }
  static std::vector<uint8_t> texture(65536, 7);
  std::vector<uint8_t> target(64000 + 2 * kGuard, 0xA5);
  mainpart::Polygon flat = p;
  p.polyTextured = 1;
  p.polyTarget = target.data() + kGuard;
  p.texture = texture.data();
  if (mainpart::polySetup(p)) {
    if (p.polyRows > 200) abort();
    mainpart::fillTexturedPlanar(p);
  }
  for (size_t i = 0; i < kGuard; ++i)
    if (target[i] != 0xA5 || target[kGuard + 64000 + i] != 0xA5) abort();

  pc::Machine& m = machine();
  // The pages around the one drawn into are filled once: as long as every
  // check finds them whole they need no filling again, and a polygon that
  // is not drawn cannot have touched them.
  static const bool filled = [&m] {
    runtime::fillVideo(m, 0, 16000, 0x5A);
    runtime::fillVideo(m, 32000, 33536, 0x5A);
    return true;
  }();
  (void)filled;
  if (!mainpart::polySetup(flat)) return 0;
  mainpart::fillFlatUnchained(flat, m, 16000, 9);
  const pc::Vga& vga = m.vga();
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t o = 0; o < 65535; o += (o == 15999 ? 16001 : 1))
      if (vga.plane(plane, o) != 0x5A) abort();
  return 0;
}
