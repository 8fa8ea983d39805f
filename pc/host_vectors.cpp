/*
 * Picks the widest vector level by asking the CPU once on x86-64 GNU-style builds, and from
 * compile-time macros elsewhere.
 */
#include "pc/host_vectors.h"

namespace pc {

VectorLevel hostVectorLevel() {
#if defined(__x86_64__) && defined(__GNUC__)
  // Widest first; AVX-512 needs both F and BW, otherwise AVX2 is tried.
  static const VectorLevel level =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? VectorLevel::Avx512
      : __builtin_cpu_supports("avx2")                                        ? VectorLevel::Avx2
                                                                              : VectorLevel::Sse2;
  return level;
#elif defined(__SSE2__)
  return VectorLevel::Sse2;
#else
  return VectorLevel::None;
#endif
}

}  // namespace pc
