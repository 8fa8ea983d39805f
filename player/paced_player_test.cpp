// The player under a pacer: the one clock makes a paced run the same as an
// unpaced one, and polling the player for news counts as waiting.
#include <gtest/gtest.h>

#include "content/module_writer.h"
#include "player/player_rig_testing.h"

namespace player {
namespace {

using namespace player::testing;

// Counts the calls a paced host would get, and the virtual times.
struct CountingPacer : pc::Pacer {
  std::vector<pc::Time> calls;
  void pace(pc::Time t) override { calls.push_back(t); }
};

struct TuneRun {
  std::vector<int16_t> samples;
  std::vector<pc::Time> markTimes;
  size_t paceCalls = 0;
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

// Plays the tune and notes when each mark is seen, with or without a pacer.
TuneRun playTune(bool paced) {
  runtime::testing::MachineFixture fixture;
  pc::Machine& m = *fixture.machine;
  SoundCapture sound;
  m.setSoundSink(&sound);
  CountingPacer pacer;
  if (paced) m.setPacer(&pacer);
  fixture.putGameFile("tune.mod", markedTune());
  m.dos().registerProgram("lumenf.002", player::main);
  TuneRun run;
  m.dos().registerProgram("lumenf.003", [&](pc::Program& p) {
    runtime::PlayerLink link(p.machine);
    link.findPlayer();
    link.playerCommand(3);
    int next = 0;
    while (next < 8) {
      link.playerCommand(2);
      while (next < 8 && link.playerMark(next)) {
        run.markTimes.push_back(p.machine.now());
        ++next;
      }
    }
    return 0;
  });
  int h = m.dos().create("c:\\lumenf.mxo");
  std::string text = "/d:DMA-SB-Stereo\r\n/f:16000\r\ntune.mod /off:0 /sh:lumenf.003\r\n/\r\n";
  m.dos().write(h, text.data(), uint32_t(text.size()));
  m.dos().close(h);
  EXPECT_EQ(m.dos().exec("lumenf.002", "@c:\\lumenf.mxo").status, 0);
  run.samples = sound.samples;
  run.paceCalls = pacer.calls.size();
  return run;
}

// One clock: a paced run hears and sees exactly what an unpaced one does,
// and a loop that only asks the player for news hands every call to the
// pacer (it is a wait, so a realtime host sleeps there).
TEST(PacedPlayer, PacingChangesNothingAndPollingThePlayerIsAWait) {
  TuneRun unpaced = playTune(false);
  TuneRun paced = playTune(true);
  ASSERT_EQ(unpaced.markTimes.size(), 8u);
  EXPECT_EQ(paced.markTimes, unpaced.markTimes);
  EXPECT_TRUE(paced.samples == unpaced.samples);
  EXPECT_EQ(unpaced.paceCalls, 0u);
  // Marks on every second row, 6 ticks a row at 20 ms: the last after
  // about 2 s, polled every 51 us; nearly every poll brings no tick, so the
  // machine paces at its waiting interval (250 us), not at the 1 ms of a
  // program that computes.
  pc::Time span = paced.markTimes.back() - paced.markTimes.front();
  EXPECT_GE(paced.paceCalls, size_t(span / (300 * pc::kMicrosecond)));
  // Each poll costs what it did on the target machine.
  EXPECT_GE(span, 14 * 6 * 20 * pc::kMillisecond - 20 * pc::kMillisecond);
}

}  // namespace
}  // namespace player
