#include "player/player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/music_timeline.h"
#include "player/player_rig_testing.h"
#include "runtime/player_link16.h"

namespace player {
namespace {

using namespace player::testing;
using runtime::kBlockOrder;
using runtime::kBlockRow;

uint16_t position(pc::Machine& m, runtime::PlayerLink& link) {
  return uint16_t(m.read8(link.blockAddress() + kBlockOrder) * 64 +
                  m.read8(link.blockAddress() + kBlockRow));
}

// Starts the module and records the counter at which each mark appears.
Show markWatcher(const content::ModuleTimeline& timeline, std::map<int, uint32_t>& seen) {
  return [&timeline, &seen](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(1);
    link.playerCommand(3);
    while (seen.size() < timeline.marks.size() && link.playerTicks() < 20000) {
      for (const content::MusicMark& mark : timeline.marks)
        if (!seen.count(mark.mark) && link.playerMark(mark.mark))
          seen[mark.mark] = link.playerTicks();
      link.playerCommand(2);
      step(p.machine);
    }
    link.playerCommand(0);
    return 0;
  };
}

// Each module headless: every mark at the tick of the timeline table.
TEST(Player, MarksFallAtTheTicksOfTheTimeline) {
  PlayerRig rig;
  const Modules& mods = Modules::get();
  std::map<int, uint32_t> intro, main;
  rig.show("lumenf.003", markWatcher(content::introTimeline(), intro));
  rig.show("lumenf.004", markWatcher(content::mainTimeline(), main));
  rig.writeOptions(PlayerRig::options(PlayerRig::silent(), {{mods.introOffset(), "lumenf.003"},
                                                            {mods.mainOffset(), "lumenf.004"}}));
  pc::ExecResult r = rig.run();
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.status, 0);
  for (auto [timeline, seen] :
       {std::pair{&content::introTimeline(), &intro}, std::pair{&content::mainTimeline(), &main}}) {
    for (const content::MusicMark& mark : timeline->marks) {
      ASSERT_TRUE(seen->count(mark.mark)) << timeline->member << " mark " << mark.mark;
      EXPECT_EQ(seen->at(mark.mark), uint32_t(mark.tick))
          << timeline->member << " mark " << mark.mark;
    }
  }
  // Each mark is traced once, with its module tick.
  auto marks = rig.fixture.trace.events("mark");
  EXPECT_EQ(marks.size(),
            content::introTimeline().marks.size() + content::mainTimeline().marks.size());
  EXPECT_NE(marks[0].find("\"k\":4,\"tick\":2064"), std::string::npos) << marks[0];
  // No sound was made: the options file asked for silence.
  EXPECT_EQ(rig.sound.configures, 0);
  EXPECT_TRUE(rig.sound.samples.empty());
}

// The credits script runs to tick 13394 and the module is still playing its
// own rows then.
TEST(Player, CreditsModuleLastsPastTheScript) {
  PlayerRig rig;
  int at13394 = -1;
  rig.show("lumenf.005", [&](runtime::PlayerLink& link, pc::Program& p) {
    runtime::PlayerLink16 link16(p.machine);
    EXPECT_TRUE(link16.findPlayer());
    link16.playerCommand(0);
    link16.playerCommand(3);
    while (link16.playerTicks() < 13394) {
      link16.playerCommand(2);
      step(p.machine);
    }
    at13394 = position(p.machine, link);
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().creditsOffset(), "lumenf.005"}}));
  EXPECT_EQ(rig.run().status, 0);
  const content::ModuleTimeline& t = content::creditsTimeline();
  ASSERT_GE(at13394, 0);
  EXPECT_EQ(content::tickOfPosition(t, at13394 / 64, at13394 % 64), 13394 / 6 * 6) << at13394;
}

TEST(Player, AnswersTheMultiplexQueryAndChainsOthers) {
  PlayerRig rig;
  pc::Regs answer, other;
  uint32_t block = 0, ticksAfter = 0;
  bool chained = false;
  pc::FarPtr before = rig.m.getVector(0x2F);
  // Whatever had the vector before the player gets the calls that are not
  // for it.
  pc::FarPtr previous = rig.m.registerEntry([&](pc::Regs&) { chained = true; }, "previous 2F");
  rig.m.setVector(0x2F, previous);
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
    answer.setAx(runtime::kPlayerQueryAx);
    answer.setBx(runtime::kPlayerQueryBx);
    answer.setCx(runtime::kPlayerQueryCx);
    p.machine.interrupt(0x2F, answer);
    other.setAx(0x1600);
    p.machine.interrupt(0x2F, other);
    block = link.blockAddress();
    link.playerCommand(3);
    waitTicks(link, p.machine, 50);
    ticksAfter = link.playerTicks();
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().introOffset(), "lumenf.003"}}));
  pc::Time start = rig.m.now();
  EXPECT_EQ(rig.run().status, 0);
  EXPECT_EQ(answer.ax(), 0);
  EXPECT_EQ(answer.bx(), runtime::kPlayerReplyBx);
  EXPECT_EQ(answer.cx(), runtime::kPlayerReplyCx);
  uint32_t pointer = uint32_t(answer.es) * 16 + answer.di() - 4;
  EXPECT_EQ(uint32_t(rig.m.read16(pointer + 2)) * 16 + rig.m.read16(pointer), block);
  EXPECT_NE(block, 0u);
  EXPECT_TRUE(chained);
  EXPECT_EQ(other.ax(), 0x1600);
  EXPECT_EQ(ticksAfter, 50u);
  // 50 ticks a second: 50 ticks took one second of virtual time.
  EXPECT_GE(rig.m.now() - start, pc::kSecond);
  EXPECT_LT(rig.m.now() - start, pc::kSecond + 50 * pc::kMillisecond);
  // The player unhooked itself when it ended.
  EXPECT_EQ(rig.m.getVector(0x2F), previous);
  (void)before;
}

TEST(Player, CommandsAreTracedAndCommand3RestartsTheCounter) {
  PlayerRig rig;
  uint32_t afterRestart = 99, afterCommand3 = 99, channels = 0;
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(1);
    link.playerCommand(3);
    link.restartTicks();  // 25 ticks, then 0 again
    waitTicks(link, p.machine, 10);
    afterRestart = link.playerTicks();
    EXPECT_EQ(position(p.machine, link), 35u / 6u) << "35 ticks in, the 6th row";
    link.playerCommand(3);
    afterCommand3 = link.playerTicks();
    channels = link.channelCount();
    link.playerCommand(0);
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().introOffset(), "lumenf.003"}}));
  EXPECT_EQ(rig.run().status, 0);
  EXPECT_EQ(afterRestart, 10u);
  EXPECT_EQ(afterCommand3, 0u);
  EXPECT_EQ(channels, 8u);
  std::vector<std::string> mine;
  for (const std::string& l : rig.fixture.trace.events("command"))
    if (l.find("\"source\":\"player\"") != std::string::npos) mine.push_back(l);
  ASSERT_GE(mine.size(), 5u);
  const int expected[] = {1, 3, 2, 3, 0};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NE(mine[i].find("\"n\":" + std::to_string(expected[i])), std::string::npos) << mine[i];
}

// Every target of the main part moves the music to order OO, row RR (RR of
// 40h and more counting on into the next orders), before the mark that the
// effect then waits for.
TEST(Player, JumpsMoveThePositionToOrderTimes64PlusRow) {
  PlayerRig rig;
  const content::ModuleTimeline& t = content::mainTimeline();
  std::vector<int> landed, waited;
  rig.show("lumenf.004", [&](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(3);
    waitTicks(link, p.machine, 12);
    for (const content::JumpTarget& target : t.targets) {
      uint32_t block = link.blockAddress();
      p.machine.write8(block + runtime::kBlockJumpHigh, uint8_t(target.target >> 8));
      p.machine.write8(block + runtime::kBlockJumpLow, uint8_t(target.target));
      p.machine.write8(block + runtime::kBlockJumpRequest, 1);
      // The next tick plays the target; then as an effect does it: mark k is
      // not set, so it asks for the jump and waits for mark k + 1.
      waitTicks(link, p.machine, link.playerTicks() + 1);
      landed.push_back(position(p.machine, link));
      uint32_t from = link.playerTicks();
      link.jumpUnlessMark(target.afterMark, target.target);
      waited.push_back(int(link.playerTicks() - from));
    }
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().mainOffset(), "lumenf.004"}}));
  EXPECT_EQ(rig.run().status, 0);
  ASSERT_EQ(landed.size(), t.targets.size());
  auto jumps = rig.fixture.trace.events("jump");
  ASSERT_EQ(jumps.size(), t.targets.size() * 2);
  for (size_t i = 0; i < t.targets.size(); ++i) {
    int target = t.targets[i].target;
    int want = (target >> 8) * 64 + (target & 0xFF);
    EXPECT_EQ(landed[i], want) << std::hex << target;
    // The mark after the target follows within a few rows.
    const content::MusicMark* next = nullptr;
    for (const auto& mk : t.marks)
      if (mk.mark == t.targets[i].beforeMark) next = &mk;
    ASSERT_TRUE(next);
    int32_t targetTick = content::tickOfPosition(t, want / 64, want % 64);
    // From the request to the mark: the rows in between, and the request
    // is taken at the next command 2, which may fall just before a tick.
    EXPECT_GE(waited[i], next->tick - targetTick) << std::hex << target;
    EXPECT_LE(waited[i], next->tick - targetTick + 1) << std::hex << target;
    EXPECT_NE(jumps[2 * i].find("\"target\":" + std::to_string(target) + ",\"taken\":true"),
              std::string::npos)
        << jumps[2 * i];
  }
}

// The dancer of the rubber figures reacts to instruments 8 and 19: both
// strike notes there, and the block names them.
TEST(Player, NoteFlagsAndInstrumentsInTheDancerStretch) {
  PlayerRig rig;
  std::map<int, int> struck;  // instrument -> notes seen
  rig.show("lumenf.004", [&](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(3);
    waitTicks(link, p.machine, 2);
    p.machine.write8(link.blockAddress() + runtime::kBlockJumpHigh, 45);  // bar 78, the dancer
    p.machine.write8(link.blockAddress() + runtime::kBlockJumpLow, 0);
    p.machine.write8(link.blockAddress() + runtime::kBlockJumpRequest, 1);
    int channels = link.channelCount();
    uint32_t end = link.playerTicks() + 6 * 64;  // four bars
    while (link.playerTicks() < end) {
      link.playerCommand(2);
      for (int ch = 0; ch < channels; ++ch)
        if (link.takeNoteFlag(ch)) ++struck[link.instrument(ch)];
      step(p.machine);
    }
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().mainOffset(), "lumenf.004"}}));
  EXPECT_EQ(rig.run().status, 0);
  EXPECT_GE(struck[8], 16) << "a kick on every beat";
  EXPECT_GE(struck[19], 8) << "claps";
  EXPECT_EQ(struck.count(0), 0u);
}

struct Level {
  double rms = 0, peak = 0;
};
Level level(const std::vector<int16_t>& s, size_t from, size_t to) {
  Level l;
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) {
    double v = s[i] / 32768.0;
    sum += v * v;
    l.peak = std::max(l.peak, std::fabs(v));
  }
  if (to > from) l.rms = std::sqrt(sum / double(to - from));
  return l;
}

// The intro captured as sound is music at the asked rate and channels.
TEST(Player, IntroIsMusicAtTheAskedFormat) {
  struct Case {
    std::string sound;
    int rate, channels;
  } cases[] = {{PlayerRig::stereo(16000), 16000, 2},
               {"/port:544\r\n/irq:5\r\n/dma:1\r\n/d:DMA-SB-Mono\r\n/f:22000\r\n", 22000, 1}};
  for (const Case& c : cases) {
    PlayerRig rig;
    rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
      link.playerCommand(3);
      waitTicks(link, p.machine, 40 * 50);
      return 0;
    });
    rig.writeOptions(PlayerRig::options(c.sound, {{Modules::get().introOffset(), "lumenf.003"}}));
    ASSERT_EQ(rig.run().status, 0);
    EXPECT_EQ(rig.sound.rate, c.rate);
    EXPECT_EQ(rig.sound.channels, c.channels);
    size_t perSecond = size_t(c.rate * c.channels);
    ASSERT_GE(rig.sound.samples.size(), 40 * perSecond);
    Level whole = level(rig.sound.samples, 0, 40 * perSecond);
    EXPECT_GT(whole.rms, 0.03) << "not silence";
    EXPECT_GT(whole.peak, 0.25);
    EXPECT_LT(whole.peak, 1.0) << "not clipped flat";
    // It changes: the quiet dawn and the full groove differ in level.
    Level dawn = level(rig.sound.samples, 1 * perSecond, 5 * perSecond);
    Level groove = level(rig.sound.samples, 20 * perSecond, 24 * perSecond);
    EXPECT_GT(groove.rms, dawn.rms * 1.5);
    printf("intro %d Hz x %d: rms %.3f peak %.3f (dawn rms %.3f, groove rms %.3f)\n", c.rate,
           c.channels, whole.rms, whole.peak, dawn.rms, groove.rms);
  }
}

// Deterministic: the same run writes the same samples, and the time with
// no module is silence of the right length.
TEST(Player, SoundFollowsVirtualTimeExactly) {
  std::vector<int16_t> first;
  for (int run = 0; run < 2; ++run) {
    PlayerRig rig;
    pc::Time start = 0, end = 0;
    rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
      start = p.machine.now();
      for (int i = 0; i < 100; ++i) p.machine.poll();
      p.machine.spend(300 * pc::kMillisecond);  // before command 3: silence
      link.playerCommand(3);
      waitTicks(link, p.machine, 100);
      end = p.machine.now();
      return 0;
    });
    rig.writeOptions(PlayerRig::options(PlayerRig::stereo(16000),
                                        {{Modules::get().introOffset(), "lumenf.003"}}));
    ASSERT_EQ(rig.run().status, 0);
    if (run == 0) {
      first = rig.sound.samples;
      // The first 300 ms are silent, the music follows.
      EXPECT_EQ(level(first, 0, 2 * 4700).peak, 0.0);
      EXPECT_GT(level(first, 2 * 4900, first.size()).peak, 0.05);
      double seconds = double(first.size() / 2) / 16000.0;
      EXPECT_NEAR(seconds, double(end - start) / pc::kSecond, 0.03);
    } else {
      EXPECT_EQ(rig.sound.samples, first);
    }
  }
}

// Between modules the silence goes to the sink as time passes: a poll point
// that finds the sound written a whole piece (20 ms) behind its time brings
// it up to that time, an earlier one writes nothing. Steps end right before
// and at each such moment, and at times between.
TEST(Player, SilenceBetweenModulesKeepsUpInPiecesAtTheExactPollPoints) {
  constexpr pc::Time kPiece = 20 * pc::kMillisecond;
  struct Write {
    pc::Time at;
    uint64_t before, after;
  };
  struct TimedCapture : SoundCapture {
    pc::Machine* m = nullptr;
    pc::Time configuredAt = 0;
    std::vector<Write> writes;
    void configure(int r, int c) override {
      SoundCapture::configure(r, c);
      configuredAt = m->now();
    }
    void write(const int16_t* s, size_t frames) override {
      uint64_t before = samples.size() / 2;
      SoundCapture::write(s, frames);
      // Pieces longer than the player's buffer come in parts at one time.
      if (!writes.empty() && writes.back().at == m->now())
        writes.back().after = before + frames;
      else
        writes.push_back({m->now(), before, before + frames});
    }
  };
  for (int rate : {44100, 22050, 16000, 11025, 8000, 48000}) {
    SCOPED_TRACE(rate);
    PlayerRig rig;
    TimedCapture sink;
    sink.m = &rig.m;
    rig.m.setSoundSink(&sink);
    auto samplesAt = [&](pc::Time t) {
      pc::Time dt = t - sink.configuredAt;
      return dt <= 0 ? uint64_t(0) : uint64_t((__int128)dt * rate / pc::kSecond);
    };
    // Whether a poll point at t finds `frames` written a piece behind.
    auto behind = [&](pc::Time t, uint64_t frames) {
      return t - kPiece >= sink.configuredAt && samplesAt(t - kPiece) >= frames;
    };
    rig.show("lumenf.003", [&](runtime::PlayerLink&, pc::Program& p) {
      auto written = [&] { return uint64_t(sink.samples.size() / 2); };
      const pc::Time steps[] = {1, 3 * pc::kMillisecond, 17, 25 * pc::kMillisecond, 62500, 999};
      for (int i = 0; i < 40; ++i) {
        // The first time at which the sound is behind, by bisection.
        uint64_t frames = written();
        pc::Time lo = p.machine.now(), hi = lo + 2 * kPiece;
        while (hi - lo > 1) {
          pc::Time mid = lo + (hi - lo) / 2;
          (behind(mid, frames) ? hi : lo) = mid;
        }
        for (pc::Time to : {hi - 1, hi, hi + steps[i % std::size(steps)]}) {
          if (to > p.machine.now()) p.machine.spend(to - p.machine.now());
          // Timer interrupts may take the clock a little further.
          EXPECT_FALSE(behind(p.machine.now(), written())) << "at " << p.machine.now();
        }
      }
      return 0;
    });
    rig.writeOptions(PlayerRig::options(PlayerRig::stereo(rate),
                                        {{Modules::get().introOffset(), "lumenf.003"}}));
    ASSERT_EQ(rig.run().status, 0);
    ASSERT_GT(sink.writes.size(), 40u);
    for (const Write& w : sink.writes) {
      SCOPED_TRACE(::testing::Message() << "write at " << w.at);
      EXPECT_TRUE(behind(w.at, w.before));
      EXPECT_EQ(w.after, samplesAt(w.at));
    }
  }
}

// The volume byte fades the music smoothly to silence: the ratio to the
// same run without the fade falls steadily from 1 to 0 over about 0.3 s.
TEST(Player, VolumeFadesSmoothlyToSilence) {
  std::vector<int16_t> runs[2];
  for (int fade = 0; fade < 2; ++fade) {
    PlayerRig rig;
    rig.show("lumenf.005", [&](runtime::PlayerLink& link, pc::Program& p) {
      link.playerCommand(0);
      link.playerCommand(3);
      waitTicks(link, p.machine, 300);
      if (fade) link.setMusicVolume(0);
      waitTicks(link, p.machine, 340);
      return 0;
    });
    rig.writeOptions(PlayerRig::options(PlayerRig::stereo(16000),
                                        {{Modules::get().creditsOffset(), "lumenf.005"}}));
    ASSERT_EQ(rig.run().status, 0);
    runs[fade] = rig.sound.samples;
    if (fade) {
      auto volume = rig.fixture.trace.events("volume");
      ASSERT_EQ(volume.size(), 1u);
      EXPECT_NE(volume[0].find("\"value\":0"), std::string::npos);
    }
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  // Gain over time, from samples loud enough to measure it.
  double lastGain = 1.0;
  size_t firstBelow1 = 0, firstZero = 0;
  for (size_t i = 0; i < runs[0].size(); ++i) {
    if (std::abs(runs[0][i]) < 2000) continue;
    double g = double(runs[1][i]) / runs[0][i];
    EXPECT_LE(g, lastGain + 0.002) << "the gain never rises, sample " << i;
    EXPECT_GE(g, -0.001);
    if (g < 0.999 && !firstBelow1) firstBelow1 = i;
    if (g < 0.001 && !firstZero) firstZero = i;
    lastGain = std::min(lastGain, g);
  }
  ASSERT_GT(firstBelow1, 0u);
  ASSERT_GT(firstZero, firstBelow1);
  double fadeSeconds = double(firstZero - firstBelow1) / 2 / 16000.0;
  EXPECT_GT(fadeSeconds, 0.2);
  EXPECT_LT(fadeSeconds, 0.5);
  EXPECT_EQ(level(runs[1], firstZero, runs[1].size()).peak, 0.0) << "silent after the fade";
}

TEST(Player, AbortStopsTheRunWithExitCode1) {
  PlayerRig rig;
  bool secondRan = false;
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(3);
    waitTicks(link, p.machine, 5);
    link.signalAbort();
    link.playerCommand(2);
    return 0;
  });
  rig.show("lumenf.004", [&](runtime::PlayerLink&, pc::Program&) {
    secondRan = true;
    return 0;
  });
  rig.writeOptions(PlayerRig::options(
      PlayerRig::silent(),
      {{Modules::get().introOffset(), "lumenf.003"}, {Modules::get().mainOffset(), "lumenf.004"}}));
  pc::ExecResult r = rig.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(rig.fixture.trace.events("abort").size(), 1u);
}

TEST(Player, AProgramThatCannotStartIsSkipped) {
  PlayerRig rig;  // lumenf.003 is not registered here
  bool ran = false;
  rig.show("lumenf.004", [&](runtime::PlayerLink& link, pc::Program&) {
    ran = link.present();
    return 0;
  });
  rig.writeOptions(PlayerRig::options(
      PlayerRig::silent(),
      {{Modules::get().introOffset(), "lumenf.003"}, {Modules::get().mainOffset(), "lumenf.004"}}));
  pc::ExecResult r = rig.run();
  std::string out = rig.fixture.output.out;
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(ran);
  EXPECT_NE(out.find("cannot start lumenf.003"), std::string::npos) << out;
}

// A module that is not where the line says: the program still runs, with
// the block and ticks, but no music.
TEST(Player, AProgramWhoseModuleIsDamagedRunsWithoutMusic) {
  PlayerRig rig;
  uint32_t ticks = 0;
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
    link.playerCommand(3);
    waitTicks(link, p.machine, 30);
    ticks = link.playerTicks();
    return 0;
  });
  rig.writeOptions(PlayerRig::options(PlayerRig::silent(), {{100, "lumenf.003"}}));
  EXPECT_EQ(rig.run().status, 0);
  std::string out = rig.fixture.output.out;
  EXPECT_EQ(ticks, 30u);
  EXPECT_NE(out.find("runs without music"), std::string::npos) << out;
}

// Options that cannot be used: a message naming the file, nothing runs,
// exit code 1 (which also ends endless play).
TEST(Player, BadOptionsRunNothing) {
  const uint32_t past = 5000000;
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"/d:Silence\r\nlumenf.exe /sh:lumenf.003\r\n/\r\n", "no /off:"},
      {PlayerRig::options(PlayerRig::silent(), {{past, "lumenf.003"}}),
       "past the end of lumenf.exe"},
      {PlayerRig::options(PlayerRig::silent(), {{1936, "c:\\command.com"}}),
       "not one of the show programs"},
      {PlayerRig::options(PlayerRig::silent(), {{1936, "lumenf.003"}}) + "/d:GUS\r\n",
       "sound option"},
      {"/d:Silence\r\nnothere.exe /off:0 /sh:lumenf.003\r\n/\r\n", "cannot open nothere.exe"},
  };
  for (const Case& c : cases) {
    PlayerRig rig;
    bool ran = false;
    rig.show("lumenf.003", [&](runtime::PlayerLink&, pc::Program&) {
      ran = true;
      return 0;
    });
    rig.writeOptions(c.text);
    pc::ExecResult r = rig.run();
    std::string out = rig.fixture.output.out;
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_FALSE(ran) << c.text;
    EXPECT_NE(out.find("lumenf.002: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  // No response file at all.
  PlayerRig rig;
  EXPECT_EQ(rig.run().status, 1);
  EXPECT_NE(rig.fixture.output.out.find("cannot open the options file c:\\lumenf.mxo"),
            std::string::npos);
}

// The setup's fixed offsets assume a 1879-byte launcher image; the module
// 57 bytes further on is found through the archive directory.
TEST(Player, FixedOffsetsOfTheShorterLauncherImageFindTheModule) {
  PlayerRig rig;
  uint8_t channels = 0;
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program&) {
    channels = link.channelCount();
    return 0;
  });
  rig.writeOptions(PlayerRig::options(PlayerRig::silent(), {{1879, "lumenf.003"}}));
  EXPECT_EQ(rig.run().status, 0);
  EXPECT_EQ(channels, 8);
}

}  // namespace
}  // namespace player

namespace player {
namespace {

using namespace player::testing;

// A target past the song, or before the music started, moves nothing and
// is traced as not taken; the request byte is cleared either way.
TEST(Player, JumpsThatCannotBeTakenAreTracedSo) {
  PlayerRig rig;
  uint8_t requestAfter = 1;
  uint16_t before = 0, after = 0;
  rig.show("lumenf.003", [&](runtime::PlayerLink& link, pc::Program& p) {
    uint32_t block = link.blockAddress();
    auto request = [&](uint16_t target) {
      p.machine.write8(block + runtime::kBlockJumpHigh, uint8_t(target >> 8));
      p.machine.write8(block + runtime::kBlockJumpLow, uint8_t(target));
      p.machine.write8(block + runtime::kBlockJumpRequest, 1);
      link.playerCommand(2);
    };
    request(0x0200);  // no music yet
    link.playerCommand(3);
    waitTicks(link, p.machine, 40);
    before = uint16_t(p.machine.read8(block + runtime::kBlockOrder) * 64 +
                      p.machine.read8(block + runtime::kBlockRow));
    request(0x7F00);  // order 127: past the song
    waitTicks(link, p.machine, 46);
    after = uint16_t(p.machine.read8(block + runtime::kBlockOrder) * 64 +
                     p.machine.read8(block + runtime::kBlockRow));
    requestAfter = p.machine.read8(block + runtime::kBlockJumpRequest);
    return 0;
  });
  rig.writeOptions(
      PlayerRig::options(PlayerRig::silent(), {{Modules::get().introOffset(), "lumenf.003"}}));
  EXPECT_EQ(rig.run().status, 0);
  auto jumps = rig.fixture.trace.events("jump");
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_NE(jumps[0].find("\"target\":512,\"taken\":false"), std::string::npos) << jumps[0];
  EXPECT_NE(jumps[1].find("\"target\":32512,\"taken\":false"), std::string::npos) << jumps[1];
  EXPECT_EQ(requestAfter, 0);
  EXPECT_EQ(after, before + 1) << "the music went on by one row";
}

}  // namespace
}  // namespace player
