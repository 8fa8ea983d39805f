// cosTable: 4096 entries of cos(2*pi*i/4096) * 2^30. Angles are 16-bit
// fractions of a turn and the index is angle >> 4; the entry 1024 places on
// is -sin.
#pragma once

#include <array>
#include <cstdint>

namespace runtime {

constexpr int kCosEntries = 4096;
using CosTable = std::array<int32_t, kCosEntries>;

void buildCosTable(CosTable& table);

// An angle kept in a wider register counts by its low 16 bits only.
inline int32_t cosOf(const CosTable& t, uint32_t angle) { return t[(angle & 0xFFFF) >> 4]; }
inline int32_t minusSinOf(const CosTable& t, uint32_t angle) {
  return t[(((angle & 0xFFFF) >> 4) + 1024) & (kCosEntries - 1)];
}

}  // namespace runtime
