#include "intro/texture_map.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "pc/host_vectors.h"
#include "runtime/vga_services.h"

namespace intro {

namespace {

// Four 32-bit lanes, one per plane (GCC and Clang vector extension: SSE2
// on x86-64, plain scalar code where there is no vector unit).
using Lanes = uint32_t __attribute__((vector_size(16)));

template <TextureLayout kLayout>
Lanes texelOffsets(Lanes u, Lanes v) {
  if constexpr (kLayout == TextureLayout::k512x128) return ((v >> 25) << 9) | (u >> 23);
  return ((v >> 24) << 8) | (u >> 24);
}

// Pixel x of row r samples u[r] + (x + 4) * s0: along a plane row (x = 4i +
// q) the position moves by 4 * s0, so the four planes advance side by side
// in wrapping 32-bit sums, the same values as the products.
template <TextureLayout kLayout>
void mapRowOf(const TextureMapping& map, const uint8_t* texture, int r, uint8_t (&planes)[4][80]) {
  const uint32_t s0 = uint32_t(map.m0) + uint32_t(r) * uint32_t(map.d0);
  const uint32_t s1 = uint32_t(map.m1) + uint32_t(r) * uint32_t(map.d1);
  const uint32_t u0 = map.u[r] + 4 * s0, v0 = map.v[r] + 4 * s1;
  Lanes u = {u0, u0 + s0, u0 + 2 * s0, u0 + 3 * s0};
  Lanes v = {v0, v0 + s1, v0 + 2 * s1, v0 + 3 * s1};
  const Lanes du = Lanes{} + 4 * s0, dv = Lanes{} + 4 * s1;
  for (int i = 0; i < 80; ++i, u += du, v += dv) {
    const Lanes at = texelOffsets<kLayout>(u, v);
    planes[0][i] = texture[at[0]];
    planes[1][i] = texture[at[1]];
    planes[2][i] = texture[at[2]];
    planes[3][i] = texture[at[3]];
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// mapRowOf with AVX2 where the host has it: eight pixels side by side (two
// cells of four planes), their offsets stored together and read back for
// the fetches. The same sums, so the same texels as mapRowOf.
template <TextureLayout kLayout>
__attribute__((target("avx2"))) void mapRowAvx2(const TextureMapping& map, const uint8_t* texture,
                                                int r, uint8_t (&planes)[4][80]) {
  const uint32_t s0 = uint32_t(map.m0) + uint32_t(r) * uint32_t(map.d0);
  const uint32_t s1 = uint32_t(map.m1) + uint32_t(r) * uint32_t(map.d1);
  const uint32_t u0 = map.u[r] + 4 * s0, v0 = map.v[r] + 4 * s1;
  __m256i u =
      _mm256_setr_epi32(int(u0), int(u0 + s0), int(u0 + 2 * s0), int(u0 + 3 * s0), int(u0 + 4 * s0),
                        int(u0 + 5 * s0), int(u0 + 6 * s0), int(u0 + 7 * s0));
  __m256i v =
      _mm256_setr_epi32(int(v0), int(v0 + s1), int(v0 + 2 * s1), int(v0 + 3 * s1), int(v0 + 4 * s1),
                        int(v0 + 5 * s1), int(v0 + 6 * s1), int(v0 + 7 * s1));
  const __m256i du = _mm256_set1_epi32(int(8 * s0)), dv = _mm256_set1_epi32(int(8 * s1));
  alignas(32) uint32_t at[8];
  for (int i = 0; i < 80; i += 2) {
    __m256i offsets;
    if constexpr (kLayout == TextureLayout::k512x128)
      offsets =
          _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(v, 25), 9), _mm256_srli_epi32(u, 23));
    else
      offsets =
          _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(v, 24), 8), _mm256_srli_epi32(u, 24));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
    planes[0][i] = texture[at[0]];
    planes[1][i] = texture[at[1]];
    planes[2][i] = texture[at[2]];
    planes[3][i] = texture[at[3]];
    planes[0][i + 1] = texture[at[4]];
    planes[1][i + 1] = texture[at[5]];
    planes[2][i + 1] = texture[at[6]];
    planes[3][i + 1] = texture[at[7]];
  }
}

#endif

using RowMapper = void (*)(const TextureMapping&, const uint8_t*, int, uint8_t (&)[4][80]);

template <TextureLayout kLayout>
RowMapper rowMapper() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (pc::hostVectorLevel() >= pc::VectorLevel::Avx2) return mapRowAvx2<kLayout>;
#endif
  return mapRowOf<kLayout>;
}

template <TextureLayout kLayout>
void mapPage(pc::Machine& m, uint32_t page, const TextureMapping& map, const uint8_t* texture) {
  // Eight rows are fetched before they are sent, in one tight loop that
  // keeps the texture in the cache while the buffer stays small: nothing that
  // runs at a poll point writes into the texture, and the rows still reach
  // video memory in the same transfers, in the same order (map mask, then
  // the plane's 80 bytes, plane 0 to 3), sent in one machine call.
  constexpr int kBand = 8;
  uint8_t band[kBand][4][80];
  const RowMapper mapRow = rowMapper<kLayout>();
  for (int top = 0; top < 200; top += kBand) {
    for (int b = 0; b < kBand; ++b) mapRow(map, texture, top + b, band[b]);
    pc::Machine::PlaneRow rows[kBand * 4];
    for (int b = 0; b < kBand; ++b)
      for (int q = 0; q < 4; ++q)
        rows[b * 4 + q] = {uint8_t(1 << q), runtime::kVideoBase + page + uint32_t(top + b) * 80,
                           band[b][q], 80};
    m.writePlaneRows(rows, kBand * 4);
  }
}

}  // namespace

void mapRow(const TextureMapping& map, const uint8_t* texture, int r, TextureLayout layout,
            uint8_t (&planes)[4][80]) {
  if (layout == TextureLayout::k512x128)
    rowMapper<TextureLayout::k512x128>()(map, texture, r, planes);
  else
    rowMapper<TextureLayout::k256x256>()(map, texture, r, planes);
}

void mapRowPortable(const TextureMapping& map, const uint8_t* texture, int r, TextureLayout layout,
                    uint8_t (&planes)[4][80]) {
  if (layout == TextureLayout::k512x128)
    mapRowOf<TextureLayout::k512x128>(map, texture, r, planes);
  else
    mapRowOf<TextureLayout::k256x256>(map, texture, r, planes);
}

void mapRows(pc::Machine& m, uint32_t page, const TextureMapping& map, const uint8_t* texture,
             TextureLayout layout) {
  if (layout == TextureLayout::k512x128)
    mapPage<TextureLayout::k512x128>(m, page, map, texture);
  else
    mapPage<TextureLayout::k256x256>(m, page, map, texture);
}

}  // namespace intro
