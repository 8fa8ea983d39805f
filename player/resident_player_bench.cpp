// Host time the resident player adds to a display frame: the main module
// playing at the show's format and level (44000 Hz stereo, /v:80) while a
// program makes 1000 poll points a frame, against the same poll points on
// the machine without the player. One iteration is one display frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/music_modules.h"
#include "player/resident_player.h"
#include "runtime/display_frame_bench.h"
#include "runtime/machine_fixture_testing.h"

namespace {

struct DiscardSound : pc::SoundSink {
  size_t frames = 0;
  void configure(int, int) override {}
  void write(const int16_t*, size_t n) override { frames += n; }
};

constexpr int kPollPointsPerFrame = 1000;

void framesOfPollPoints(benchmark::State& state, bool withPlayer) {
  runtime::testing::MachineFixture f;
  pc::Machine& m = *f.machine;
  DiscardSound sound;
  m.setSoundSink(&sound);
  pc::Regs mode;
  mode.setAx(0x13);  // the show's scan-out, cheaper than the text mode's
  m.interrupt(0x10, mode);
  static const content::Bytes module = content::mainModule();
  std::unique_ptr<player::ResidentPlayer> player;
  if (withPlayer) {
    player = std::make_unique<player::ResidentPlayer>(m, player::Output::Stereo, 44000);
    std::string error;
    if (!player->install()) return state.SkipWithError("no memory for the player");
    player->prepare(module, 80, error);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    player->command(3);
  }
  const pc::Time step = pc::Time(runtime::kDisplayFrameMs * 1e6) / kPollPointsPerFrame;
  for (auto _ : state)
    for (int i = 0; i < kPollPointsPerFrame; ++i) m.spend(step);
  state.counters["sound_s"] = double(sound.frames) / 44000.0;
}

void BM_PlayerDisplayFrame(benchmark::State& s) { framesOfPollPoints(s, true); }
void BM_NoPlayerDisplayFrame(benchmark::State& s) { framesOfPollPoints(s, false); }

BENCHMARK(BM_PlayerDisplayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoPlayerDisplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
