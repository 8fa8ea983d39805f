// In-place unpacking of the landscape's two maps, each packed member at the
// very end of the 0x200064-byte map block as the effect loads it.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/landscape.h"
#include "content/lzss3_encoder.h"
#include "formats/landscape_map_format.h"
#include "formats/lzss3_decode.h"

namespace {

constexpr size_t kBlock = formats::kLandBlock;

// Terrain generation and packing happen before the loop, so the timing covers only the copies into
// the block and the two unpackings.
void BM_LandscapeUnpackInPlace(benchmark::State& state) {
  content::LandscapeData d = content::makeLandscape();
  content::Lzss3Options options;
  options.chainDepth = 32;
  std::vector<uint8_t> ground = content::lzss3Encode(d.heights, options);
  std::vector<uint8_t> top = content::lzss3Encode(d.colours, options);
  std::vector<uint8_t> block(kBlock), window(8192);
  for (auto _ : state) {
    // Copied afresh in every round, because the previous round put the packed colours at this same
    // end of the block.
    std::copy(ground.begin(), ground.end(), block.end() - long(ground.size()));
    formats::lzss3DecodeBuffer(block.data(), formats::kLandMapBytes,
                               block.data() + kBlock - ground.size(), ground.size(), window.data());
    // This must wait until the ground is unpacked, since it overwrites the ground's packed bytes.
    std::copy(top.begin(), top.end(), block.end() - long(top.size()));
    formats::lzss3DecodeBuffer(block.data() + formats::kLandColourOffset, formats::kLandMapBytes,
                               block.data() + kBlock - top.size(), top.size(), window.data());
    benchmark::DoNotOptimize(block.data());
  }
  // Throughput counts unpacked bytes: two maps of 1024 x 1024, or 2097152 bytes a round, whatever
  // the packed sizes are.
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * (1 << 20));
  state.counters["packed_ground"] = double(ground.size());
  state.counters["packed_top"] = double(top.size());
}
BENCHMARK(BM_LandscapeUnpackInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
