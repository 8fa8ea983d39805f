// The block stores' vector loops at every level this host runs, against
// one cell at a time: the cells they claim to have done hold what the plain
// loop stores there, nothing past them or between chain-4 words is
// touched, and the change they report is exactly whether a cell changed
// (also when only the last cell they did differs).
#include "pc/vga/block_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pc::vgahw {
namespace {

std::vector<VectorLevel> levelsOfThisHost() {
  std::vector<VectorLevel> levels;
  for (VectorLevel l :
       {VectorLevel::None, VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512})
    if (l <= hostVectorLevel()) levels.push_back(l);
  return levels;
}

const char* name(VectorLevel l) {
  switch (l) {
    case VectorLevel::None:
      return "none";
    case VectorLevel::Sse2:
      return "SSE2";
    case VectorLevel::Avx2:
      return "AVX2";
    default:
      return "AVX-512";
  }
}

struct Stores {
  uint32_t done = 0;
  uint32_t diff = 0;
};

// Cells with something in every plane, a guard of cells before and after.
constexpr uint32_t kGuard = 20;
std::vector<uint32_t> someCells(uint32_t n) {
  std::vector<uint32_t> cells(n + 2 * kGuard);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint32_t(i * 0x9E3779B1u + 0x5A5A5A5Au);
  return cells;
}

std::vector<uint8_t> someBytes(uint32_t n, uint32_t skew) {
  std::vector<uint8_t> bytes(n + 64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + skew);
  return bytes;
}

// Source bytes (maskedCells) and one byte for every cell (maskedFill).
TEST(VgaBlockKernels, MaskedCellsAndFillsStoreAsTheCellLoop) {
  const uint32_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 16000};
  const uint32_t masks[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000,
                            0x00FF00FF, 0xFFFF0000, 0xFF00FFFF, 0xFFFFFFFF};
  for (VectorLevel level : levelsOfThisHost())
    for (bool fill : {false, true})
      for (uint32_t n : lengths)
        for (uint32_t mask : masks)
          for (uint32_t skew : {0u, 3u}) {  // cells and source off their natural alignment
            SCOPED_TRACE(testing::Message()
                         << name(level) << (fill ? " fill" : " bytes") << " n " << n << " mask "
                         << std::hex << mask << " skew " << skew);
            std::vector<uint32_t> cells = someCells(n);
            std::vector<uint8_t> source = someBytes(n, skew);
            if (fill) std::fill(source.begin(), source.end(), uint8_t(0xC3));
            uint32_t* const at = cells.data() + kGuard + skew;
            const uint8_t* const from = source.data() + skew;
            auto store = [&](uint32_t& diff) {
              return fill ? maskedFill(level, at, 0xC3, n, mask, diff)
                          : maskedCells(level, at, from, n, mask, diff);
            };
            std::vector<uint32_t> expected = cells;
            Stores r;
            r.done = store(r.diff);
            ASSERT_LE(r.done, n);
            ASSERT_EQ(r.done % 16, 0u);
            if (level != VectorLevel::None) {
              ASSERT_LT(n - r.done, 16u);
            }
            bool changed = false;
            for (uint32_t i = 0; i < r.done; ++i) {
              uint32_t& cell = expected[kGuard + skew + i];
              const uint32_t next = (cell & ~mask) | (from[i] * 0x01010101u & mask);
              changed |= next != cell;
              cell = next;
            }
            ASSERT_EQ(cells, expected);
            EXPECT_EQ(r.diff != 0, changed);
            // The same stores again change nothing; a stored plane of the
            // last cell done set apart first makes them a change.
            Stores again;
            store(again.diff);
            EXPECT_EQ(again.diff, 0u);
            if (r.done == 0) continue;
            at[r.done - 1] ^= mask & 0x10101010u;
            Stores last;
            store(last.diff);
            EXPECT_NE(last.diff, 0u);
            ASSERT_EQ(cells, expected);
          }
}

TEST(VgaBlockKernels, ChainFourWordsStoreAsTheWordLoop) {
  const uint32_t lengths[] = {0, 3, 4, 60, 63, 64, 65, 67, 68, 127, 128, 200, 64000};
  for (VectorLevel level : levelsOfThisHost())
    for (uint32_t n : lengths)
      for (uint32_t skew : {0u, 1u, 5u}) {
        SCOPED_TRACE(testing::Message() << name(level) << " n " << n << " skew " << skew);
        std::vector<uint32_t> cells = someCells(n);
        const std::vector<uint8_t> source = someBytes(n, skew);
        uint32_t* const at = cells.data() + kGuard + skew;
        const uint8_t* const from = source.data() + skew;
        std::vector<uint32_t> expected = cells;
        Stores r;
        r.done = chain4Words(level, at, from, n, r.diff);
        ASSERT_LE(r.done, n);
        ASSERT_EQ(r.done % 64, 0u);
        if (level >= VectorLevel::Avx2) {
          ASSERT_LT(n - r.done, 64u);
        }
        bool changed = false;
        for (uint32_t i = 0; i < r.done; i += 4) {
          uint32_t& cell = expected[kGuard + skew + i];
          const uint32_t next = uint32_t(from[i]) | uint32_t(from[i + 1]) << 8 |
                                uint32_t(from[i + 2]) << 16 | uint32_t(from[i + 3]) << 24;
          changed |= next != cell;
          cell = next;
        }
        ASSERT_EQ(cells, expected);
        EXPECT_EQ(r.diff != 0, changed);
        Stores again;
        chain4Words(level, at, from, n, again.diff);
        EXPECT_EQ(again.diff, 0u);
        if (r.done == 0) continue;
        std::vector<uint8_t> other = source;
        other[skew + r.done - 1] ^= 0x10;
        Stores last;
        chain4Words(level, at, other.data() + skew, n, last.diff);
        EXPECT_NE(last.diff, 0u);
      }
}

}  // namespace
}  // namespace pc::vgahw
