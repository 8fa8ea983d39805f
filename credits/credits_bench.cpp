// Host time of one pass of the credits' main loop and of its pieces: the
// liquid step, the rendering and the terminal's typing, on a rippled field.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "credits/liquid.h"
#include "credits/stored_data.h"
#include "credits/terminal.h"
#include "pc/machine.h"
#include "pc/vga/vga.h"

namespace {

// A machine in mode 13h with a liquid that 200 strong drops have already set moving, so that the
// benchmarks time a disturbed field rather than a flat one. Each benchmark builds its own rig
// before its timed loop.
struct Rig {
  Rig() {
    pc::MachineConfig config;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "lumenf-credits-bench";
    for (const char* d : {"game", "user", "c"}) std::filesystem::create_directories(root / d);
    config.folders = {(root / "game").string(), (root / "user").string(), (root / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
    machine->vga().setMode(0x13);
    credits::resetLiquid(liquid);
    credits::fillBackground(liquid);
    liquid.wordBitmaps = credits::storedWordBitmaps();
    liquid.wordCount = credits::storedWordCount();
    for (int i = 0; i < 200; ++i) {
      credits::randomDrop(liquid, 64, 64);
      credits::liquidStep(liquid, 4);
      // liquidStep writes its result over the older field; flipping the parity makes that field
      // the newest, which the next drop and the next step work on.
      liquid.parity = 1 - liquid.parity;
    }
  }
  std::unique_ptr<pc::Machine> machine;
  credits::Liquid liquid;
};

void BM_LiquidStep(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    credits::liquidStep(rig.liquid, 4);
    rig.liquid.parity = 1 - rig.liquid.parity;
    // With shift 4 a step takes about a sixteenth off each new cell value; a weak drop of level 4
    // to 19 keeps the field from settling over a long run.
    credits::randomDrop(rig.liquid, 16, 4);
  }
}
BENCHMARK(BM_LiquidStep);

void BM_RenderLiquid(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    // The step and the stamp are timed along with the rendering; they change the field between two
    // pictures.
    credits::liquidStep(rig.liquid, 4);
    rig.liquid.parity = 1 - rig.liquid.parity;
    credits::stampBitmap(rig.liquid, 5, 256);
    credits::renderLiquid(*rig.machine, rig.liquid);
  }
}
BENCHMARK(BM_RenderLiquid);

void BM_TypeStepThroughTheText(benchmark::State& state) {
  Rig rig;
  credits::Terminal term;
  term.font = credits::storedFont();
  term.stream = credits::storedText();
  term.streamSize = credits::storedTextSize();
  credits::TerminalScreen s{*rig.machine, rig.liquid, term};
  credits::resetTerminal(s);
  uint32_t tick = 150;
  credits::startTyping(s, tick);
  for (auto _ : state) {
    credits::typeStep(s, tick);
    tick = term.charTime;  // every pass reads an item
    // A stream of 1000 bytes, for example, starts again once the position reaches 998.
    if (term.position + 2 >= term.streamSize) {
      term.position = 0;  // at the stop pair: type the text again
      credits::resetTerminal(s);
    }
  }
}
BENCHMARK(BM_TypeStepThroughTheText);

}  // namespace
