// The morph's colour tables and mesh arithmetic.
#include "mainpart/morph.h"

namespace mainpart {

namespace {

// x holds the first colour in its high byte, the second in its low byte. Averaging s with the
// second halves the first's weight.
void towardSecond(const uint8_t* h, const uint8_t* s, uint8_t* d) {
  for (uint32_t x = 0; x < 65536; ++x) d[x] = h[s[x] * 256 + (x & 255)];
}
void between(const uint8_t* h, const uint8_t* s1, const uint8_t* s2, uint8_t* d) {
  for (uint32_t x = 0; x < 65536; ++x) d[x] = h[s1[x] * 256 + s2[x]];
}

}  // namespace

// The caller fills t[15]; the order matters, as each call reads tables finished before it. Weights
// average: t[15] at 16/32 and t[7] at 8/32 give t[11] 12/32.
void deriveBlendTables(const std::array<uint8_t*, 16>& t) {
  const uint8_t* h = t[15];
  towardSecond(h, t[15], t[7]);
  between(h, t[15], t[7], t[11]);
  between(h, t[11], t[7], t[9]);
  between(h, t[15], t[11], t[13]);
  towardSecond(h, t[7], t[3]);
  towardSecond(h, t[3], t[1]);
  between(h, t[7], t[3], t[5]);
  towardSecond(h, t[1], t[0]);
  between(h, t[3], t[1], t[2]);
  between(h, t[5], t[3], t[4]);
  between(h, t[7], t[5], t[6]);
  between(h, t[9], t[7], t[8]);
  between(h, t[11], t[9], t[10]);
  between(h, t[13], t[11], t[12]);
  between(h, t[15], t[13], t[14]);
}

// The weights add up to 33, so equal points stay put; p = 0 already gives b 2/33.
void inBetweenMesh(const int32_t* a, const int32_t* b, int p, int32_t* out) {
  for (int i = 0; i < 2 * kMorphPoints; ++i) out[i] = (a[i] * (31 - p) + b[i] * (p + 2)) / 33;
}

}  // namespace mainpart
