// Wall time of `lumenf --list`: the first call surveys the keyless show
// (the whole show, headless), the second reads the cached table. The
// target is under 10 s for the first.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/lumenf_process.h"

namespace {

void listChapters(benchmark::State& state) {
  if (wholerun::lumenfPath().empty()) {
    state.SkipWithError("build/lumenf is not built (LUMENF_BUILD_DIR)");
    return;
  }
  std::filesystem::path game = std::filesystem::path(wholerun::lumenfPath()).parent_path() / "game";
  double survey = 0, cached = 0;
  for (auto _ : state) {
    wholerun::Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    args[1] = game.string();
    args.push_back("--list");
    std::vector<std::string> env = {"XDG_CACHE_HOME=" + scratch.path("cache").string()};
    wholerun::RunResult first = wholerun::runLumenf(args, scratch, env);
    wholerun::RunResult second = wholerun::runLumenf(args, scratch, env);
    if (first.status != 0 || second.status != 0) state.SkipWithError(first.err.c_str());
    survey += first.wallSeconds;
    cached += second.wallSeconds;
  }
  state.counters["survey_s"] = benchmark::Counter(survey, benchmark::Counter::kAvgIterations);
  state.counters["cached_s"] = benchmark::Counter(cached, benchmark::Counter::kAvgIterations);
}

BENCHMARK(listChapters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
