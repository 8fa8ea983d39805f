// Packing a 1 MiB landscape-like map: time, and the ratio against the greedy
// packer with the same window (printed as counters).
#include <benchmark/benchmark.h>

#include "content/landscape.h"
#include "content/lzss3_data_testing.h"
#include "content/lzss3_encoder.h"

namespace {

// The map is built before the timed loop, so the time covers packing alone. `greedy` picks the
// packer, while the seed and data depend only on `colour`, so both packers get the same bytes and
// their counters can be compared.
void encodeMap(benchmark::State& state, bool colour, bool greedy) {
  const std::vector<uint8_t> map = content::lzss3test::mapLike(1024, colour ? 41 : 40, colour);
  size_t packed = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = greedy ? content::lzss3EncodeGreedy(map) : content::lzss3Encode(map);
    packed = out.size();
    // Marks the result as used, so the optimizer cannot drop the packing as dead work.
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts unpacked input bytes, so packing tighter does not change it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
  state.counters["packed"] = static_cast<double>(packed);
  // Below 1 means smaller than the input: 262144 packed bytes from a 1 MiB map give 0.25.
  state.counters["ratio"] = static_cast<double>(packed) / map.size();
  // Runs greedy once more after the loop, outside the measured time. Below 1 means the optimal
  // parse is smaller.
  if (!greedy) {
    state.counters["vs_greedy"] =
        static_cast<double>(packed) / content::lzss3EncodeGreedy(map).size();
  }
}

void BM_EncodeHeightMap(benchmark::State& s) { encodeMap(s, false, false); }
void BM_EncodeColourMap(benchmark::State& s) { encodeMap(s, true, false); }
void BM_GreedyHeightMap(benchmark::State& s) { encodeMap(s, false, true); }
void BM_GreedyColourMap(benchmark::State& s) { encodeMap(s, true, true); }

// The landscape's own maps, packed with the options the build uses.
const content::LandscapeData& landscape() {
  // The first call builds the landscape and later calls share it. encodeLandscape makes that call
  // before its loop, so generation is not timed.
  static const content::LandscapeData d = content::makeLandscape();
  return d;
}

void encodeLandscape(benchmark::State& state, bool colour) {
  const std::vector<uint8_t>& map = colour ? landscape().colours : landscape().heights;
  content::Lzss3Options options;
  options.inPlace = true;
  // A third of the default 96 candidates per position, trading some tightness for speed.
  options.chainDepth = 32;
  size_t packed = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = content::lzss3Encode(map, options);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
  state.counters["packed"] = static_cast<double>(packed);
  state.counters["ratio"] = static_cast<double>(packed) / map.size();
  state.counters["vs_greedy"] =
      static_cast<double>(packed) / content::lzss3EncodeGreedy(map).size();
}

void BM_EncodeLandscapeHeights(benchmark::State& s) { encodeLandscape(s, false); }
void BM_EncodeLandscapeColours(benchmark::State& s) { encodeLandscape(s, true); }

BENCHMARK(BM_EncodeLandscapeHeights)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EncodeLandscapeColours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EncodeHeightMap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EncodeColourMap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GreedyHeightMap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GreedyColourMap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
