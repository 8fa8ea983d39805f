#include "host/web/web_pacer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "host/web/page_bridge_fake.h"

namespace host::web {
namespace {

constexpr pc::Time kMs = pc::kMillisecond;

class Lines : public pc::TraceSink {
 public:
  void line(const std::string& json) override { lines.push_back(json); }
  std::vector<std::string> lines;
};

class WebPacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakePage() = FakePage{};
    fakePage().nowMs = 1000;
    machine_.setTraceSink(&trace_);
  }
  int yielded() const {
    const auto& y = fakePage().yields;
    return std::accumulate(y.begin(), y.end(), 0);
  }

  pc::Machine machine_{pc::MachineConfig{}};
  Lines trace_;
  PageAudioClock audio_;
  int turns_ = 0;
  WebPacer pacer_{machine_, audio_, [this] { ++turns_; }};
};

// Ahead of the page clock, the browser has its turn until the clock gets
// there; behind it, the run goes on without a turn.
TEST_F(WebPacerTest, WaitsForThePageClockWhenAheadOnly) {
  pacer_.pace(0);  // the reference starts here
  EXPECT_TRUE(fakePage().yields.empty());
  pacer_.pace(15 * kMs);
  EXPECT_GE(fakePage().nowMs - 1000, 15 - 2);
  EXPECT_LE(fakePage().nowMs - 1000, 15 + 4);
  EXPECT_EQ(turns_, int(fakePage().yields.size()));
  size_t before = fakePage().yields.size();
  pacer_.pace(16 * kMs);  // within the smallest wait: no turn
  fakePage().nowMs += 20;
  pacer_.pace(18 * kMs);  // behind
  EXPECT_EQ(fakePage().yields.size(), before);
  EXPECT_TRUE(trace_.lines.empty());
}

// A run that stays behind still gives the page a turn now and then, so the
// page answers while it catches up.
TEST_F(WebPacerTest, KeepsThePageAliveWhileCatchingUp) {
  pacer_.pace(0);
  for (int i = 1; i <= 100; ++i) {
    fakePage().nowMs += 1;  // the machine computes: the page clock runs
    pacer_.pace(pc::Time(i) * kMs / 2);
  }
  // 100 ms busy: a turn about every 30 ms, each without delay.
  EXPECT_GE(fakePage().yields.size(), 2u);
  EXPECT_LE(fakePage().yields.size(), 4u);
  for (int ms : fakePage().yields) EXPECT_EQ(ms, 0);
}

// Far behind (a hidden tab, a stall), the reference moves to the run, and
// the trace says so; afterwards the run is paced from there, not raced.
TEST_F(WebPacerTest, FarBehindMovesTheReference) {
  pacer_.pace(0);
  fakePage().nowMs += 2000;
  double at = fakePage().nowMs;
  pacer_.pace(10 * kMs);
  ASSERT_EQ(trace_.lines.size(), 1u);
  EXPECT_NE(trace_.lines[0].find("\"event\":\"resync\""), std::string::npos);
  EXPECT_NE(trace_.lines[0].find("\"reference\":\"clock\""), std::string::npos);
  pacer_.pace(30 * kMs);
  EXPECT_GE(fakePage().nowMs - at, 20 - 2);
  EXPECT_LE(fakePage().nowMs - at, 20 + 4);
}

// While sound flows, the sound is the reference: the run may be the lead
// ahead of where Web Audio plays, whatever the page clock says.
TEST_F(WebPacerTest, SoundIsTheReferenceWhileItFlows) {
  fakePage().queuedSeconds = 0;
  fakePage().audioRate = 1000;
  audio_.start(0, 1000);
  // 200 ms of sound written, 150 ms of it still queued: 50 ms played.
  audio_.wrote(200);
  fakePage().queuedSeconds = 0.150;
  pacer_.pace(200 * kMs);
  // Played up to 50 ms, the run at 200 ms: it waits until 150 ms more are
  // played, less the lead.
  EXPECT_NEAR(fakePage().nowMs - 1000, 150 - double(kAudioLead / kMs), 6);
  EXPECT_TRUE(trace_.lines.empty());
}

// Web Audio not running (before the first click): the page clock paces.
TEST_F(WebPacerTest, NoRunningAudioFallsBackToThePageClock) {
  audio_.start(0, 1000);
  audio_.wrote(500);
  fakePage().queuedSeconds = -1;
  pacer_.pace(0);
  pacer_.pace(10 * kMs);
  EXPECT_NEAR(fakePage().nowMs - 1000, 10, 4);
}

// A waiting program paces at every idle: behind the last reference the
// pacer answers without asking the page.
TEST_F(WebPacerTest, BehindTheLastReferenceAsksNothing) {
  pacer_.pace(0);
  fakePage().nowMs += 50;
  pacer_.pace(1 * kMs);  // the reference is now 50 ms
  int reads = fakePage().clockReads;
  // Less than a millisecond on, in many small steps.
  for (int i = 0; i < 1000; ++i) pacer_.pace(1 * kMs + i * 900);
  EXPECT_EQ(fakePage().clockReads, reads);
  pacer_.pace(2 * kMs + 1);  // a millisecond on: asked again
  EXPECT_GT(fakePage().clockReads, reads);
}

}  // namespace
}  // namespace host::web
