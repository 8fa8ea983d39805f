// CPU time to render one minute of each module at 44100 Hz stereo, as a
// fraction of the minute (the "realtime" counter: 0.01 = 1 % of one core).
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

#include "content/music_modules.h"
#include "player/module_engine.h"

namespace {

void renderMinute(benchmark::State& state, content::Bytes (*make)()) {
  static std::map<void*, content::Bytes> cache;
  content::Bytes& bytes = cache[reinterpret_cast<void*>(make)];
  if (bytes.empty()) bytes = make();
  player::ModuleEngine engine;
  std::string error;
  if (!engine.load(bytes.data(), bytes.size(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::clock_t cpu = std::clock();
  size_t rendered = 0;  // stereo frames: shows the minute was really rendered
  for (auto _ : state) {
    engine.start(44100, 2);
    for (int tick = 0; tick < 60 * 50; ++tick) {
      benchmark::DoNotOptimize(engine.playTick());
      rendered += engine.samples().size() / 2;
    }
  }
  state.counters["rendered_seconds"] = double(rendered) / 44100.0 / double(state.iterations());
  double seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  state.counters["fraction_of_realtime"] = seconds / (double(state.iterations()) * 60.0);
}

void BM_RenderIntroMinute(benchmark::State& s) { renderMinute(s, content::introModule); }
void BM_RenderMainMinute(benchmark::State& s) { renderMinute(s, content::mainModule); }
void BM_RenderCreditsMinute(benchmark::State& s) { renderMinute(s, content::creditsModule); }

BENCHMARK(BM_RenderIntroMinute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderMainMinute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderCreditsMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
