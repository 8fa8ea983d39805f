// The pacer of realtime runs against the host's clock and a stand-in audio
// clock: it holds virtual time back to the reference, never waits when the
// machine is behind, and moves the reference (with a trace event) after a
// long stall. The checks are lower bounds on sleeping and generous upper
// bounds on not sleeping, so a busy host does not break them.
#include "host/run_pacer.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/sdl_audio.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Lines : pc::TraceSink {
  std::vector<std::string> lines;
  void line(const std::string& json) override { lines.push_back(json); }
};

// Sound heard since it was started, at the host's pace; none before.
struct FakeAudio : AudioClock {
  std::optional<Clock::time_point> started;
  pc::Time dry = 0;
  std::optional<pc::Time> heardTime(pc::Time) const override {
    if (!started) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - *started).count();
  }
  pc::Time takeDrySpell() override { return std::exchange(dry, 0); }
};

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct PacerTest : ::testing::Test {
  pc::Machine machine{pc::MachineConfig{}};
  Lines trace;
  FakeAudio audio;
  void SetUp() override { machine.setTraceSink(&trace); }
};

TEST_F(PacerTest, HostClockHoldsVirtualTimeBackAndNeverWaitsWhenBehind) {
  RunPacer pacer(machine, nullptr);
  pacer.pace(0);
  auto t0 = Clock::now();
  pacer.pace(60 * pc::kMillisecond);  // 60 ms ahead: sleeps them off
  EXPECT_GE(msSince(t0), 55.0);
  std::this_thread::sleep_for(100ms);
  auto t1 = Clock::now();
  pacer.pace(70 * pc::kMillisecond);  // about 90 ms behind: on at once
  EXPECT_LT(msSince(t1), 50.0);
  EXPECT_EQ(pacer.resyncs(), 0u);
  EXPECT_TRUE(trace.lines.empty());
}

TEST_F(PacerTest, AStallOfMoreThanAQuarterSecondMovesTheReference) {
  RunPacer pacer(machine, nullptr);
  pacer.pace(0);
  std::this_thread::sleep_for(400ms);  // the host stalled
  pacer.pace(pc::kMillisecond);
  ASSERT_EQ(pacer.resyncs(), 1u);
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_NE(trace.lines[0].find("\"event\":\"resync\""), std::string::npos) << trace.lines[0];
  EXPECT_NE(trace.lines[0].find("\"reference\":\"clock\""), std::string::npos);
  // From there on the clock paces from the machine's time again, instead of
  // letting it race through the 400 ms it lost.
  auto t0 = Clock::now();
  pacer.pace(41 * pc::kMillisecond);
  EXPECT_GE(msSince(t0), 35.0);
}

TEST_F(PacerTest, WhileSoundPlaysTheHeardSoundPlusTheLeadIsTheReference) {
  RunPacer pacer(machine, &audio);
  audio.started = Clock::now();
  auto t0 = Clock::now();
  // The machine may run the ring's lead ahead of what is heard: 30 ms
  // more than that waits until 30 ms of sound were heard.
  pacer.pace(kAudioLead + 30 * pc::kMillisecond);
  EXPECT_GE(msSince(t0), 27.0);
  // A dry spell of the device longer than a quarter second is a stall.
  audio.dry = 300 * pc::kMillisecond;
  pacer.pace(0);
  EXPECT_EQ(pacer.resyncs(), 1u);
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_NE(trace.lines.back().find("\"reference\":\"audio\""), std::string::npos);
  // The sound stops: the host clock takes over from where the sound was.
  pc::Time heard = *audio.heardTime(0);
  audio.started.reset();
  auto t1 = Clock::now();
  pacer.pace(heard + kAudioLead + 30 * pc::kMillisecond);
  EXPECT_GE(msSince(t1), 20.0);
  EXPECT_LT(msSince(t1), 200.0);
}

// The device of SDL's dummy audio driver (it plays at the host's pace):
// what it consumed is the heard time, a dry spell between sounds is an
// underrun, and what finds no room in the ring counts as heard.
TEST(SdlAudioClock, HeardTimeFollowsThePlayedSoundAndUnderrunsAreCounted) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudio device;
  device.configure(16000, 1);
  const pc::Time start = 5 * pc::kSecond;
  device.startTimeline(start);
  if (!device.heardTime(start) && device.queuedFrames() == 0) {
    // Not opened (no dummy driver): nothing to check.
    ::unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
  }
  std::vector<int16_t> tone(16000 * 60 / 1000, 1000);  // 60 ms
  device.write(tone.data(), tone.size());
  pc::Time first = device.heardTime(start).value();
  EXPECT_GE(first, start);
  std::this_thread::sleep_for(300ms);  // played out, then dry
  pc::Time later = device.heardTime(start).value_or(0);
  EXPECT_GE(later, start + 50 * pc::kMillisecond);
  EXPECT_LE(later, start + 60 * pc::kMillisecond);
  EXPECT_EQ(device.underruns(), 0u) << "not an underrun until sound comes again";
  device.write(tone.data(), tone.size());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(device.underruns(), 1u);
  EXPECT_GE(device.takeDrySpell(), 150 * pc::kMillisecond);
  EXPECT_EQ(device.takeDrySpell(), 0);
  // 250 ms at once into the 100 ms ring: the rest is lost but counted heard.
  std::vector<int16_t> burst(16000 * 250 / 1000, 500);
  pc::Time before = device.heardTime(start).value();
  device.write(burst.data(), burst.size());
  EXPECT_GE(device.heardTime(start).value(), before + 100 * pc::kMillisecond);
  device.close();
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace host
