// The realtime clock: the player renders ahead of what the sound device has
// played, and puts a row's marks into the block only once the device has
// played that row's audio. The checks are orderings (never early, never more
// than the lead queued), so they hold however fast the host runs.
#include <gtest/gtest.h>

#include <chrono>

#include "content/module_writer.h"
#include "player/player_test_rig.h"

namespace player {
namespace {

using namespace player::testing;

// A sound device that plays at the host's pace from its first write.
struct DeviceSink : pc::SoundSink {
  int rate = 0, channels = 0;
  uint64_t written = 0;
  bool started = false;
  std::chrono::steady_clock::time_point start;
  void configure(int r, int c) override { rate = r, channels = c; }
  void write(const int16_t*, size_t frames) override {
    if (!started) started = true, start = std::chrono::steady_clock::now();
    written += frames;
  }
  uint64_t played() const {
    if (!started) return 0;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::min<uint64_t>(written, uint64_t(s * rate));
  }
  size_t queuedFrames() const override { return size_t(written - played()); }
};

// One pattern: a tone on every row and marks 0 ... 7 on rows 2, 4 ... 16.
content::Bytes markedTune() {
  content::ModSong song;
  song.title = "marks";
  song.channels = 4;
  content::ModSample tone;
  tone.name = "tone";
  for (int i = 0; i < 2000; ++i) tone.data.push_back(int8_t((i % 40) < 20 ? 60 : -60));
  tone.loopStart = 400;
  tone.loopLength = 1600;
  song.samples.push_back(tone);
  content::ModPattern p(4);
  for (int r = 0; r < 64; ++r) p.at(r, 0) = {1, int8_t(12 + r % 12), 0, 0};
  for (int k = 0; k < 8; ++k) p.at(2 + 2 * k, 3) = {0, -1, 0x08, uint8_t(k)};
  song.patterns.push_back(p);
  song.orders = {0};
  return content::writeMod(song);
}

TEST(RealtimePlayer, MarksComeWhenTheirAudioIsHeard) {
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Realtime;
  runtime::testing::MachineFixture fixture(config);
  pc::Machine& m = *fixture.machine;
  DeviceSink device;
  m.setSoundSink(&device);
  fixture.putGameFile("tune.mod", markedTune());
  m.dos().registerProgram("lumenf.002", player::main);
  const int rate = 16000;
  const uint64_t framesPerTick = rate / 50;
  std::vector<int64_t> earlyBy;  // frames a mark came before its audio was played
  size_t maxQueued = 0;
  m.dos().registerProgram("lumenf.003", [&](pc::Program& p) {
    runtime::PlayerLink link(p.pc);
    link.findPlayer();
    link.playerCommand(3);
    int next = 0;
    while (next < 8) {
      link.playerCommand(2);
      maxQueued = std::max(maxQueued, device.queuedFrames());
      while (next < 8 && link.playerMark(next)) {
        uint64_t rowStart = uint64_t(2 + 2 * next) * 6 * framesPerTick;
        earlyBy.push_back(int64_t(rowStart) - int64_t(device.played()));
        ++next;
      }
      p.pc.idle();
    }
    return 0;
  });
  int h = m.dos().create("c:\\lumenf.mxo");
  std::string text = "/d:DMA-SB-Stereo\r\n/f:16000\r\ntune.mod /off:0 /sh:lumenf.003\r\n/\r\n";
  m.dos().write(h, text.data(), uint32_t(text.size()));
  m.dos().close(h);
  EXPECT_EQ(m.dos().exec("lumenf.002", "@c:\\lumenf.mxo").status, 0);
  ASSERT_EQ(earlyBy.size(), 8u);
  for (size_t k = 0; k < earlyBy.size(); ++k)
    EXPECT_LE(earlyBy[k], int64_t(rate * 30 / 1000)) << "mark " << k << " more than 30 ms early";
  // Never more than the lead (250 ms), the tick that starts at its edge and
  // the rest of the tick being played.
  EXPECT_LE(maxQueued, size_t(rate / 4 + 2 * framesPerTick));
  EXPECT_GE(maxQueued, size_t(rate / 5)) << "it does render ahead";
}

}  // namespace
}  // namespace player
