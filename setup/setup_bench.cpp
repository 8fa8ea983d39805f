// Figures of the setup: reading the notes file, building the options file,
// and the title screen's scroll-in on the deterministic machine (frames of
// the virtual display shown per second of host time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "content/nfo.h"
#include "pc/dos/dos.h"
#include "setup/notes_text.h"
#include "setup/options_file.h"
#include "setup/text_screen.h"

namespace {

void BM_ReadShippedNotes(benchmark::State& state) {
  const content::Bytes nfo = content::nfoBytes();
  for (auto _ : state) {
    setup::NotesReader reader;
    reader.feed(nfo.data(), nfo.size());
    benchmark::DoNotOptimize(reader.finish());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nfo.size()));
}
BENCHMARK(BM_ReadShippedNotes);

void BM_OptionsText(benchmark::State& state) {
  const setup::SetupConfig config{0, 44000, 0x220, 7, 1, 2};
  for (auto _ : state) benchmark::DoNotOptimize(setup::optionsText(config, {1936, 123230, 431422}));
}
BENCHMARK(BM_OptionsText);

// One scroll-in and scroll-out of the title screen: 134 display frames.
void BM_TitleTransitions(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("lumenf-setup-bench-" + std::to_string(std::random_device{}()));
  for (const char* sub : {"game", "user", "c"}) fs::create_directories(root / sub);
  pc::MachineConfig config;
  config.folders = {(root / "game").string(), (root / "user").string(), (root / "c").string()};
  pc::Machine machine(config);
  setup::TextScreen screen(machine);
  const std::vector<int> table = setup::buildScrollTable();
  int64_t frames = 0;
  for (auto _ : state) {
    screen.scrollIn(table);
    screen.scrollOut(table);
    frames += int64_t(2 * table.size() + 2);
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_TitleTransitions)->Unit(benchmark::kMillisecond);

}  // namespace
