#include "runtime/cos_table.h"

#include <cmath>

namespace runtime {

void buildCosTable(CosTable& table) {
  // Computed from the cosine, rounded to the nearest integer; the quarter
  // symmetry is applied exactly so that cos(0) = 2^30 and cos(90 deg) = 0.
  const long double scale = 1073741824.0L;
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i <= 1024; ++i) {
    long double v = std::cos(2.0L * pi * i / kCosEntries) * scale;
    int32_t q = int32_t(std::llround(v));
    if (i == 1024) q = 0;
    table[i] = q;                                  // first quarter
    if (i > 0) table[kCosEntries - i] = q;         // cos(-x) = cos(x)
    if (i < 1024) table[2048 - i] = -q;            // cos(pi - x) = -cos(x)
    if (i > 0 && i <= 1024) table[2048 + i] = -q;  // cos(pi + x) = -cos(x)
  }
}

}  // namespace runtime
