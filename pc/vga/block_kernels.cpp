// The block stores' vector loops (see block_kernels.h). Every form stores
// the same cells and reports the same change as the cell-at-a-time loops.
#include "pc/vga/block_kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pc::vgahw {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Chain-4 words with AVX-512: sixty-four source bytes make sixteen words,
// which land every fourth cell of sixty-four cells. Each group of sixteen
// cells takes its four words spread to cells 0, 4, 8 and 12 under a mask,
// so the cells between are neither read into the result nor written.
__attribute__((target("avx512f"))) uint32_t chain4WordsAvx512(uint32_t* cells,
                                                              const uint8_t* source, uint32_t n,
                                                              uint32_t& diff) {
  const __m512i spread[4] = {
      _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
      _mm512_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7),
      _mm512_setr_epi32(8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11),
      _mm512_setr_epi32(12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15)};
  const __mmask16 words = 0x1111;
  __mmask16 changed = 0;
  uint32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i sixteen = _mm512_loadu_si512(source + i);
    for (int k = 0; k < 4; ++k) {
      uint32_t* const p = cells + i + 16 * k;
      const __m512i v = _mm512_maskz_permutexvar_epi32(words, spread[k], sixteen);
      changed |= _mm512_mask_cmpneq_epi32_mask(words, _mm512_loadu_si512(p), v);
      _mm512_mask_storeu_epi32(p, words, v);
    }
  }
  diff |= changed;
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Chain-4 words with AVX2, the same sixty-four bytes a step: each pair of
// words goes to cells 0 and 4 of eight cells, blended into them.
__attribute__((target("avx2"))) uint32_t chain4WordsAvx2(uint32_t* cells, const uint8_t* source,
                                                         uint32_t n, uint32_t& diff) {
  const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  __m256i changed = _mm256_setzero_si256();
  uint32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    for (uint32_t k = 0; k < 64; k += 8) {
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i + k));
      const __m256i v = _mm256_permutevar8x32_epi32(_mm256_zextsi128_si256(two), spread);
      __m256i* const p = reinterpret_cast<__m256i*>(cells + i + k);
      const __m256i cell = _mm256_loadu_si256(p);
      const __m256i next = _mm256_blend_epi32(cell, v, 0x11);
      changed = _mm256_or_si256(changed, _mm256_xor_si256(cell, next));
      _mm256_storeu_si256(p, next);
    }
  }
  diff |= uint32_t(!_mm256_testz_si256(changed, changed));
  return i;
}

// maskedCells with AVX-512 where the host has it, sixteen cells a step: the
// bytes widened to cells and spread to their four planes, the planes of the
// mask compared and stored under a byte mask, so the kept planes are only
// read. One-plane rows (the unchained effects' map-mask transfers) are most
// of the block stores.
__attribute__((target("avx512f,avx512bw"))) uint32_t maskedCellsAvx512(uint32_t* cells,
                                                                       const uint8_t* source,
                                                                       uint32_t n, uint32_t mask,
                                                                       uint32_t& diff) {
  const __mmask64 keep = _mm512_movepi8_mask(_mm512_set1_epi32(int(mask)));
  const __m512i spread =
      _mm512_set_epi8(12, 12, 12, 12, 8, 8, 8, 8, 4, 4, 4, 4, 0, 0, 0, 0, 12, 12, 12, 12, 8, 8, 8,
                      8, 4, 4, 4, 4, 0, 0, 0, 0, 12, 12, 12, 12, 8, 8, 8, 8, 4, 4, 4, 4, 0, 0, 0, 0,
                      12, 12, 12, 12, 8, 8, 8, 8, 4, 4, 4, 4, 0, 0, 0, 0);
  __mmask64 changed = 0;
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m512i v = _mm512_shuffle_epi8(_mm512_maskz_cvtepu8_epi32(0xFFFF, sixteen), spread);
    uint32_t* const p = cells + i;
    changed |= _mm512_mask_cmpneq_epi8_mask(keep, _mm512_loadu_si512(p), v);
    _mm512_mask_storeu_epi8(p, keep, v);
  }
  diff |= uint32_t(changed != 0);
  return i;
}

// maskedCells with AVX2, sixteen cells a step: the sixteen bytes in both
// halves of a register, one shuffle spreads bytes 0-7 to their cells'
// planes and one bytes 8-15, one blend a register takes the planes of the
// mask. The same cells and the same `diff` as the SSE2 form.
__attribute__((target("avx2"))) uint32_t maskedCellsAvx2(uint32_t* cells, const uint8_t* source,
                                                         uint32_t n, uint32_t mask,
                                                         uint32_t& diff) {
  const __m256i keep = _mm256_set1_epi32(int(mask));
  const __m256i low = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                                       5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  const __m256i high = _mm256_setr_epi8(8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12,
                                        12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15);
  __m256i changed = _mm256_setzero_si256();
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i bytes =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    __m256i* const p = reinterpret_cast<__m256i*>(cells + i);
    const __m256i c0 = _mm256_loadu_si256(p), c1 = _mm256_loadu_si256(p + 1);
    const __m256i n0 = _mm256_blendv_epi8(c0, _mm256_shuffle_epi8(bytes, low), keep);
    const __m256i n1 = _mm256_blendv_epi8(c1, _mm256_shuffle_epi8(bytes, high), keep);
    changed = _mm256_or_si256(changed,
                              _mm256_or_si256(_mm256_xor_si256(c0, n0), _mm256_xor_si256(c1, n1)));
    _mm256_storeu_si256(p, n0);
    _mm256_storeu_si256(p + 1, n1);
  }
  diff |= uint32_t(!_mm256_testz_si256(changed, changed));
  return i;
}
#endif

// The SSE2 form, sixteen cells a step: each byte spread to the four planes,
// the planes of `mask` taken from it, the rest kept.
uint32_t maskedCellsSse2(uint32_t* cells, const uint8_t* source, uint32_t n, uint32_t mask,
                         uint32_t& diff) {
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int(mask));
  const __m128i zero = _mm_setzero_si128();
  __m128i changed = zero;
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    auto four = [&](__m128i v, uint32_t at) {
      v = _mm_or_si128(v, _mm_slli_epi32(v, 8));
      v = _mm_or_si128(v, _mm_slli_epi32(v, 16));
      __m128i* const p = reinterpret_cast<__m128i*>(cells + at);
      const __m128i cell = _mm_loadu_si128(p);
      const __m128i next = _mm_or_si128(_mm_andnot_si128(keep, cell), _mm_and_si128(v, keep));
      changed = _mm_or_si128(changed, _mm_xor_si128(cell, next));
      _mm_storeu_si128(p, next);
    };
    four(_mm_unpacklo_epi16(low, zero), i);
    four(_mm_unpackhi_epi16(low, zero), i + 4);
    four(_mm_unpacklo_epi16(high, zero), i + 8);
    four(_mm_unpackhi_epi16(high, zero), i + 12);
  }
  diff |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(changed, zero)) != 0xFFFF);
  return i;
#else
  (void)cells, (void)source, (void)n, (void)mask, (void)diff;
  return 0;
#endif
}

// The fill's SSE2 form, sixteen cells a step.
uint32_t maskedFillSse2(uint32_t* cells, uint8_t value, uint32_t n, uint32_t mask, uint32_t& diff) {
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int(mask));
  const __m128i taken = _mm_set1_epi32(int(value * 0x01010101u & mask));
  __m128i changed = _mm_setzero_si128();
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (int k = 0; k < 4; ++k) {
      __m128i* at = reinterpret_cast<__m128i*>(cells + i + 4 * k);
      const __m128i cell = _mm_loadu_si128(at);
      const __m128i next = _mm_or_si128(_mm_andnot_si128(keep, cell), taken);
      changed = _mm_or_si128(changed, _mm_xor_si128(cell, next));
      _mm_storeu_si128(at, next);
    }
  }
  diff |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF);
  return i;
#else
  (void)cells, (void)value, (void)n, (void)mask, (void)diff;
  return 0;
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// The fill with AVX-512, sixteen cells a step stored under the mask's bytes.
__attribute__((target("avx512f,avx512bw"))) uint32_t maskedFillAvx512(uint32_t* cells,
                                                                      uint8_t value, uint32_t n,
                                                                      uint32_t mask,
                                                                      uint32_t& diff) {
  const __mmask64 keep = _mm512_movepi8_mask(_mm512_set1_epi32(int(mask)));
  const __m512i v = _mm512_set1_epi8(char(value));
  __mmask64 changed = 0;
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint32_t* const p = cells + i;
    changed |= _mm512_mask_cmpneq_epi8_mask(keep, _mm512_loadu_si512(p), v);
    _mm512_mask_storeu_epi8(p, keep, v);
  }
  diff |= uint32_t(changed != 0);
  return i;
}
#endif

}  // namespace

uint32_t maskedCells(VectorLevel level, uint32_t* cells, const uint8_t* source, uint32_t n,
                     uint32_t mask, uint32_t& diff) {
  switch (level) {
#if defined(__x86_64__) && defined(__GNUC__)
    case VectorLevel::Avx512:
      return maskedCellsAvx512(cells, source, n, mask, diff);
    case VectorLevel::Avx2:
      return maskedCellsAvx2(cells, source, n, mask, diff);
#endif
    case VectorLevel::None:
      return 0;
    default:
      return maskedCellsSse2(cells, source, n, mask, diff);
  }
}

uint32_t maskedFill(VectorLevel level, uint32_t* cells, uint8_t value, uint32_t n, uint32_t mask,
                    uint32_t& diff) {
  switch (level) {
#if defined(__x86_64__) && defined(__GNUC__)
    case VectorLevel::Avx512:
      return maskedFillAvx512(cells, value, n, mask, diff);
#endif
    case VectorLevel::None:
      return 0;
    default:
      return maskedFillSse2(cells, value, n, mask, diff);
  }
}

uint32_t chain4Words(VectorLevel level, uint32_t* cells, const uint8_t* source, uint32_t n,
                     uint32_t& diff) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (level == VectorLevel::Avx512) return chain4WordsAvx512(cells, source, n, diff);
  if (level == VectorLevel::Avx2) return chain4WordsAvx2(cells, source, n, diff);
#endif
  (void)level, (void)cells, (void)source, (void)n, (void)diff;
  return 0;
}

}  // namespace pc::vgahw
