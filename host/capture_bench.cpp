// Cost of the per-frame host work: the frame log line (two FNV-1a hashes),
// an indexed PNG of a frame, and the 640x480 RGB frame for the video pipe.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/capture.h"
#include "host/indexed_png.h"
#include "host/rgb_frame.h"

namespace {

// A busy picture like an effect frame: smooth gradients with some noise.
struct BenchFrame {
  std::vector<uint8_t> pixels, dac = std::vector<uint8_t>(768);
  pc::FrameInfo info;
  explicit BenchFrame(int width) : pixels(size_t(width) * 400) {
    uint32_t seed = 12345;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        double v = 96 + 80 * std::sin(x * 0.05) * std::cos(y * 0.03);
        pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(int(v) + int((seed >> 16) & 7));
      }
    for (size_t i = 0; i < 768; ++i) dac[i] = uint8_t((i * 7) & 63);
    info = {1, 0, "lumenf.004", width, 400, pixels.data(), dac.data(), nullptr};
  }
};

void BM_FrameLogLine(benchmark::State& state) {
  BenchFrame f(320);
  for (auto _ : state) benchmark::DoNotOptimize(host::frameLogLine(f.info));
}
BENCHMARK(BM_FrameLogLine)->Unit(benchmark::kMicrosecond);

void BM_IndexedPng(benchmark::State& state) {
  BenchFrame f(int(state.range(0)));
  std::vector<uint8_t> out;
  std::string error;
  for (auto _ : state) {
    host::encodeIndexedPng({f.info.width, 400, f.pixels.data(), f.dac.data()}, out, error);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_IndexedPng)->Arg(320)->Arg(720)->Unit(benchmark::kMicrosecond);

void BM_VideoFrameRgb(benchmark::State& state) {
  BenchFrame f(320);
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    host::scaleToRgb24(f.info, 640, 480, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_VideoFrameRgb)->Unit(benchmark::kMicrosecond);

}  // namespace
