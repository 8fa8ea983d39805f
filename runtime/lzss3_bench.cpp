// LZSS3 decode throughput on a 1 MiB map-like stream, with a memcpy of the
// same decoded size in the same run as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/lzss3.h"

namespace {

// A valid stream of about `outputSize` decoded bytes: smooth height-map rows
// (literals), repeats of earlier rows (matches of every form) and now and
// then a raw run.
std::vector<uint8_t> mapLikeStream(size_t outputSize) {
  std::mt19937 rng(1234);
  std::vector<uint8_t> s;
  size_t produced = 0, written = 0;
  uint8_t level = 100;
  while (produced < outputSize) {
    s.push_back(0);  // flag byte, filled in below
    size_t flagAt = s.size() - 1;
    uint8_t flags = 0;
    bool ended = false;
    for (int bit = 0; bit < 8 && !ended; ++bit) {
      unsigned kind = rng() % 16;
      if (kind < 8 || written < 400) {  // literal
        flags |= uint8_t(1 << bit);
        level = uint8_t(level + int(rng() % 5) - 2);
        s.push_back(level);
        ++produced;
        ++written;
      } else if (kind < 11) {  // short: distance 1..2047, count 3..9
        uint32_t d = 1 + rng() % 300, t = rng() % 7;
        s.push_back(uint8_t(d));
        s.push_back(uint8_t((d >> 8) << 3 | t));
        produced += t + 3;
      } else if (kind < 13) {  // near: distance 1..255, count 10..25
        uint32_t d = 1 + rng() % 255, c = rng() % 16;
        s.push_back(uint8_t(d));
        s.push_back(uint8_t(c << 3 | 7));
        produced += c + 10;
      } else if (kind < 15) {  // long or longest: distance up to 8191
        uint32_t d = 1 + rng() % 390, l = rng() % 128;
        s.push_back(uint8_t(d));
        s.push_back(uint8_t(0x80 | (l & 0x78) | 7));
        s.push_back(uint8_t((d >> 8) << 3 | (l & 7)));
        if (l == 127) {
          uint8_t b3 = uint8_t(rng());
          s.push_back(b3);
          produced += b3 + 137u;
        } else {
          produced += l + 10;
        }
      } else {  // raw run of 19 bytes; ends the group
        s.push_back(0);
        s.push_back(0);
        for (int i = 0; i < 19; ++i) s.push_back(uint8_t(rng()));
        produced += 19;
        ended = true;
      }
    }
    s[flagAt] = flags;
  }
  return s;
}

constexpr size_t kMapSize = 1 << 20;

void BM_Lzss3Decode(benchmark::State& state) {
  static const std::vector<uint8_t> stream = mapLikeStream(kMapSize);
  std::vector<uint8_t> out(kMapSize), window(runtime::kLzss3Window);
  size_t n = 0;
  for (auto _ : state) {
    n = runtime::lzss3DecodeBuffer(out.data(), out.size(), stream.data(), stream.size(),
                                   window.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
  state.counters["packed_bytes"] = double(stream.size());
  state.counters["decoded_bytes"] = double(n);
}
BENCHMARK(BM_Lzss3Decode)->Unit(benchmark::kMillisecond);

void BM_MemcpyDecodedSize(benchmark::State& state) {
  std::vector<uint8_t> from(kMapSize, 7), to(kMapSize);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kMapSize);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMapSize));
}
BENCHMARK(BM_MemcpyDecodedSize)->Unit(benchmark::kMillisecond);

}  // namespace
