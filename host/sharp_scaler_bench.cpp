// Host time of scaling one 320x400 frame for the window or the video, per
// mode and output size (the window does it once for every picture shown).
#include <benchmark/benchmark.h>

#include "host/sharp_scaler.h"

namespace {

void scaleFrame(benchmark::State& state, host::ScaleMode mode) {
  host::ArgbPicture source{320, 400, std::vector<uint32_t>(320 * 400)};
  for (size_t i = 0; i < source.pixels.size(); ++i)
    source.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  int w = int(state.range(0)), h = w * 3 / 4;
  host::ArgbPicture out;
  host::PictureScaler scaler;
  for (auto _ : state) {
    scaler.scale(source, w, h, mode, out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(scaleFrame, sharp, host::ScaleMode::Sharp)
    ->Arg(960)
    ->Arg(1280)
    ->Arg(1440)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, nearest, host::ScaleMode::Nearest)
    ->Arg(960)
    ->Arg(1440)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scaleFrame, smooth, host::ScaleMode::Smooth)
    ->Arg(960)
    ->Arg(1440)
    ->Unit(benchmark::kMillisecond);

}  // namespace
