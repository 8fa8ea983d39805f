// Host time of the output gain on one tick of audio (882 stereo frames at
// 44100 Hz), for each kind of gain the show uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "player/output_gain.h"

namespace {

void gainTick(benchmark::State& state, double level, double from, double step) {
  constexpr size_t kFrames = 882;
  std::vector<int16_t> in(kFrames * 2), out(in.size());
  // Keeping the low 16 bits scatters the samples over the range: 12345 first, then 52848, which
  // becomes -12688.
  for (size_t i = 0; i < in.size(); ++i) in[i] = int16_t(uint16_t(i * 40503u + 12345u));
  for (auto _ : state) {
    player::applyOutputGain(in.data(), out.data(), kFrames, 2, level, from, step);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // 1764 samples times the iterations, over the elapsed time, then inverted, is seconds per
  // sample: 1000 iterations in 1.764 ms give 1e-9.
  state.counters["ns_per_sample"] =
      benchmark::Counter(double(in.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_GainFullLevel(benchmark::State& s) { gainTick(s, 1.0, 1.0, 0.0); }
void BM_GainLevel80(benchmark::State& s) { gainTick(s, 80 / 128.0, 1.0, 0.0); }
// 80 x 37 / 8192 is a whole count of 8192ths, so the integer path runs.
void BM_GainLevel80AtVolume37(benchmark::State& s) { gainTick(s, 80 / 128.0, 37 / 64.0, 0.0); }
// 8192 / 3 is not whole, so this one takes the double path.
void BM_GainAThird(benchmark::State& s) { gainTick(s, 1.0, 1 / 3.0, 0.0); }
// A nonzero step makes the gain differ per frame, ending here at 0.625 x 0.6875.
void BM_GainFading(benchmark::State& s) { gainTick(s, 80 / 128.0, 0.75, -4.0 / 64.0); }

BENCHMARK(BM_GainFullLevel);
BENCHMARK(BM_GainLevel80);
BENCHMARK(BM_GainLevel80AtVolume37);
BENCHMARK(BM_GainAThird);
BENCHMARK(BM_GainFading);

}  // namespace
