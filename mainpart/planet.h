// Slot 9: a textured, lit globe turning in a field of 900 stars on the
// chained screen. Each frame is rendered into a linear buffer and copied to
// the screen; the globe disc is mapped pixel by pixel from the world map
// through a rotation, with a wobbling light darkening its far side in up to
// 15 steps. Ends on mark 12h.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "formats/planet_map_format.h"
#include "mainpart/main_part.h"

namespace mainpart {

constexpr int kPlanetStars = 900;
constexpr int kPlanetRows = 64;       // row steps of a quarter disc
constexpr int kPlanetDepthCols = 78;  // column steps of the depth table
constexpr int kPlanetMapBytes = int(formats::kPlanetMapBytes);
constexpr int32_t kNoStar = -1;

// Fixed tables of the globe; every 2.30 value has 30 fraction bits.
struct PlanetTables {
  std::array<uint8_t, kPlanetRows> width{};  // row half-widths
  std::vector<int32_t> depth;                // [j * 64 + i], 2.30
  std::array<int32_t, 1028> inv{};           // 512 / cos
  std::array<int16_t, 550> asin{};           // 1/256 turn
  std::array<uint8_t, 256> shade{};          // by signed byte
  // The longitude of every arcsine entry on each side: entry
  // side * asin.size() + k, side bit 0 for the back half (Z < 0) and bit 1
  // for the west (X < 0), so that four points' signs index it at once.
  std::array<int16_t, 4 * std::tuple_size_v<decltype(asin)>> longitude{};
  int32_t depthAt(int j, int i) const { return depth[size_t(j) * kPlanetRows + size_t(i)]; }
};
PlanetTables makePlanetTables();

// A rotation: nine 2.30 entries.
using PlanetMatrix = std::array<int32_t, 9>;
PlanetMatrix planetMatrix(const runtime::CosTable& cos, uint32_t a, uint32_t b, uint32_t c);

struct PlanetMotion {
  uint32_t ga = uint32_t(-1920), gb = 0, gc = 2000;  // the globe's angles
  uint32_t la = uint32_t(-1920), lb = 0, lc = 2000;  // the light's
  uint32_t w = 0;                                    // the light's wobble
};
// n frames of turning.
void advancePlanet(const runtime::CosTable& cos, PlanetMotion& s, uint32_t n);

// A star direction: three 2.30 values divided by 4.
struct PlanetStar {
  int32_t x = 0, y = 0, z = 0;
};
// The 900 directions from the generator's fixed state (which it changes).
std::vector<PlanetStar> makePlanetStars(const runtime::CosTable& cos, runtime::Random& rng);

// Where the stars' tables and the frame live (host views of RAM).
struct PlanetFrame {
  uint8_t* buffer = nullptr;       // 64000 bytes, row * 320 + column
  const uint8_t* map = nullptr;    // 256 x 128 texels
  uint8_t* stars = nullptr;        // kPlanetStars x (x, y, z), 32-bit each
  uint8_t* lastOffsets = nullptr;  // kPlanetStars x int32, kNoStar if none
};
void storePlanetStars(uint8_t* stars, uint8_t* lastOffsets, const std::vector<PlanetStar>& list);

// Erases every star's previous pixel and draws those facing the viewer.
void drawPlanetStars(PlanetFrame& f, const PlanetMatrix& g);
// The code that maps the globe: plain C++, or SSE2 for the sums and signs
// where the compiler targets it. Both give the same bytes.
enum class GlobeCode { kPortable, kSse2 };
#if defined(__SSE2__)
constexpr GlobeCode kFastestGlobeCode = GlobeCode::kSse2;
#else
constexpr GlobeCode kFastestGlobeCode = GlobeCode::kPortable;
#endif
// The disc, centred on (160, 100), over whatever the buffer holds.
void drawPlanetGlobe(PlanetFrame& f, const PlanetTables& t, const PlanetMatrix& g,
                     const PlanetMatrix& l, GlobeCode code = kFastestGlobeCode);

// The effect.
void planet(MainPart& part);

}  // namespace mainpart
