#include "runtime/frame_timer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/pit.h"
#include "pc/pmode.h"
#include "pc/vga/vga.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace runtime {
namespace {

using testing::MachineFixture;

class FrameTimerTest : public ::testing::Test {
 protected:
  FrameTimerTest()
      : m(*f.machine), memory(m.pmode().lowRegion(), m.pmode().highRegion()), timer(m, memory) {
    setUnchained(m);
  }
  std::vector<uint8_t> dac() {
    std::vector<uint8_t> d(768);
    m.vga().dac(d.data());
    return d;
  }
  void setDacAll(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) p[3 * i] = r, p[3 * i + 1] = g, p[3 * i + 2] = b;
    setPalette(m, 0, 256, p.data());
  }
  MachineFixture f;
  pc::Machine& m;
  Memory memory;
  FrameTimer timer;
};

TEST_F(FrameTimerTest, MeasuresTheFrameAndFiresOncePerFrame) {
  pc::FarPtr bios = m.pmode().irqHandler(0);
  timer.startFrameTimer(0);
  // 449 x 800 dots at 25.175 MHz in 1.193182 MHz timer clocks, less the
  // few clocks between seeing the retrace and loading the counter.
  EXPECT_NEAR(timer.framePeriod(), 17025, 8);
  EXPECT_EQ(timer.timerPeriod(), timer.framePeriod() - 512);
  EXPECT_EQ(m.pit().period(), timer.timerPeriod());
  // 1 frame, then 5, then 0 at once.
  EXPECT_EQ(timer.waitFrames(1), 1u);
  pc::Time t0 = m.now();
  EXPECT_EQ(timer.waitFrames(5), 5u);
  pc::Time took = m.now() - t0;
  EXPECT_GT(took, 4 * 14 * pc::kMillisecond);
  EXPECT_LT(took, 6 * 15 * pc::kMillisecond);
  t0 = m.now();
  EXPECT_EQ(timer.waitFrames(0), 0u);
  EXPECT_LT(m.now() - t0, pc::kMillisecond);
  for (int ms = 0; ms < 50; ++ms) m.spend(pc::kMillisecond);  // three frames of computation
  EXPECT_EQ(timer.waitFrames(0), 3u);
  timer.stopFrameTimer();
  EXPECT_EQ(m.pmode().irqHandler(0), bios);
  EXPECT_EQ(m.pit().period(), 65536u);
  // Waiting on a stopped timer ends by the retrace count and leaves the
  // BIOS clock's rate alone.
  EXPECT_EQ(timer.waitFrames(2), 4u);
  EXPECT_EQ(m.pit().period(), 65536u);
}

TEST_F(FrameTimerTest, TheHookRunsJustAfterTheRetraceBegins) {
  timer.startFrameTimer(0);
  int calls = 0;
  bool inRetraceAtHook = false;
  timer.frameHook = [&] {
    ++calls;
    inRetraceAtHook = (m.inb(0x3DA) & 8) != 0;
  };
  timer.waitFrames(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(inRetraceAtHook);
  timer.stopFrameTimer();
}

TEST_F(FrameTimerTest, QueuedPalettesUploadOnlyChangedEntriesOfTheDirtyRange) {
  timer.startFrameTimer(0);
  // The shadow starts at zero; the DAC is marked so that unwritten entries show.
  setDacAll(1, 2, 3);
  std::vector<uint8_t> a(11 * 3, 5), b(11 * 3, 7);
  a[5 * 3] = a[5 * 3 + 1] = a[5 * 3 + 2] = 0;  // entry 15 equals the shadow
  a[2 * 3] = 0x45;                             // entry 12: 0x45 & 0x3F = 5
  timer.queuePalette(a.data(), 10, 11);
  timer.queuePalette(b.data(), 200, 11);
  EXPECT_EQ(timer.dirtyFirst(), 10);
  EXPECT_EQ(timer.dirtyLast(), 210);
  timer.wantedPalette()[3 * 100] = 9;  // inside the union, changed without a queue
  timer.waitFrames(1);
  auto d = dac();
  auto entry = [&](int i) {
    return std::vector<uint8_t>(d.begin() + 3 * i, d.begin() + 3 * i + 3);
  };
  using E = std::vector<uint8_t>;
  EXPECT_EQ(entry(9), (E{1, 2, 3}));
  EXPECT_EQ(entry(10), (E{5, 5, 5}));
  EXPECT_EQ(entry(12), (E{5, 5, 5}));
  EXPECT_EQ(entry(15), (E{1, 2, 3}));  // equal to the shadow: not written
  EXPECT_EQ(entry(20), (E{5, 5, 5}));
  EXPECT_EQ(entry(100), (E{9, 0, 0}));
  EXPECT_EQ(entry(150), (E{1, 2, 3}));
  EXPECT_EQ(entry(210), (E{7, 7, 7}));
  EXPECT_EQ(entry(211), (E{1, 2, 3}));
  EXPECT_EQ(timer.dirtyFirst(), 256);
  EXPECT_EQ(timer.dirtyLast(), 0);

  // The same palette again uploads nothing.
  setDacAll(1, 2, 3);
  timer.queuePalette(a.data(), 10, 11);
  timer.queuePalette(nullptr, 30, 0);  // count 0 does nothing
  timer.waitFrames(1);
  std::vector<uint8_t> marked(768);
  for (int i = 0; i < 256; ++i) marked[3 * i] = 1, marked[3 * i + 1] = 2, marked[3 * i + 2] = 3;
  EXPECT_EQ(dac(), marked);
  timer.stopFrameTimer();
}

// A whole new palette every frame takes longer than the time left before
// the retrace: the upload goes on inside it, the timer is reloaded at the
// retrace all the same, and it stays locked: every frame shown is counted
// and every palette is complete when the hook runs.
TEST_F(FrameTimerTest, AFullPaletteEveryFrameKeepsTheTimerLockedToTheRetrace) {
  timer.startFrameTimer(0);
  std::vector<uint8_t> pal(768);
  int frame = 0, complete = 0;
  timer.waitFrames(1);
  timer.frameHook = [&] {
    if (dac() == pal) ++complete;
  };
  uint64_t shown = m.frameNumber();
  uint32_t counted = timer.frameCount();
  for (frame = 1; frame <= 100; ++frame) {
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t((i + 7 * frame) & 0x3F);
    timer.queuePalette(pal.data(), 0, 256);
    EXPECT_EQ(timer.waitFrames(1), 1u) << frame;
  }
  EXPECT_EQ(timer.frameCount() - counted, 100u);
  EXPECT_EQ(m.frameNumber() - shown, 100u);
  EXPECT_EQ(complete, 100);
  timer.stopFrameTimer();
}

TEST_F(FrameTimerTest, QueuedPaletteWaitsForTheNextStart) {
  timer.startFrameTimer(0);
  timer.stopFrameTimer();
  std::vector<uint8_t> a(3, 33);
  timer.queuePalette(a.data(), 40, 1);
  m.spend(100 * pc::kMillisecond);
  EXPECT_NE(dac()[120], 33);
  timer.startFrameTimer(0);
  timer.waitFrames(1);
  EXPECT_EQ(dac()[120], 33);
  timer.stopFrameTimer();
}

TEST_F(FrameTimerTest, ResynchronisesAfterLostInterrupts) {
  timer.startFrameTimer(0);
  timer.waitFrames(1);
  uint32_t counted = timer.frameCount();
  m.outb(0x21, uint8_t(m.inb(0x21) | 1));  // IRQ0 masked: the timer's interrupts are lost
  EXPECT_EQ(timer.waitFrames(1), 3u);
  EXPECT_EQ(timer.frameCount(), counted);
  EXPECT_EQ(timer.waitFrames(4), 6u);
  m.outb(0x21, uint8_t(m.inb(0x21) & ~1));
  timer.waitFrames(0);
  EXPECT_EQ(timer.waitFrames(1), 1u);
  EXPECT_GT(timer.frameCount(), counted);
  timer.stopFrameTimer();
}

TEST_F(FrameTimerTest, AHookThatRunsLongDropsTheNextInterrupt) {
  timer.startFrameTimer(0);
  int calls = 0, depth = 0, maxDepth = 0;
  timer.frameHook = [&] {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    if (calls == 2) {
      // Past the next timer interrupt, polling all the while: it comes in
      // while this one is busy and is dropped.
      pc::Time until = m.now() + 20 * pc::kMillisecond;
      while (m.now() < until) m.poll();
    }
    --depth;
  };
  timer.waitFrames(1);
  uint64_t shown = m.frameNumber();
  while (m.frameNumber() - shown < 10) timer.waitFrames(1);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(uint32_t(calls), timer.frameCount());
  EXPECT_EQ(timer.frameCount(), 1u + 10u - 1u);  // one of the ten frames went uncounted
  timer.stopFrameTimer();
}

// Every frame the machine shows: whether each was one colour throughout.
class FrameColours : public pc::FrameSink {
 public:
  void frame(const pc::FrameInfo& info) override {
    int n = info.width * info.height;
    int first = info.pixels[0];
    bool uniform = true;
    for (int i = 0; i < n && uniform; ++i) uniform = info.pixels[i] == first;
    colours.push_back(uniform ? first : -1);
  }
  std::vector<int> colours;
};

TEST_F(FrameTimerTest, AQueuedStartAddressShowsWholeFromTheNextFrame) {
  FrameColours sink;
  m.setFrameSink(&sink);
  fillVideo(m, 0, 16000, 1);
  fillVideo(m, 16000, 16000, 2);
  timer.startFrameTimer(0);
  timer.waitFrames(1);
  size_t before = sink.colours.size();
  timer.queueStartAddress(16000);
  timer.waitFrames(1);  // the interrupt writes it 512 clocks before this retrace
  timer.waitFrames(1);
  ASSERT_GE(sink.colours.size(), before + 2);
  // The frame on screen while it was queued is untouched; the one right
  // after the retrace that wrote it shows the new page whole.
  EXPECT_EQ(sink.colours[before], 1);
  EXPECT_EQ(sink.colours[before + 1], 2);
  timer.stopFrameTimer();
  m.setFrameSink(nullptr);
}

TEST_F(FrameTimerTest, FlipPageCyclesThreePagesThroughTheStartAddress) {
  timer.startFrameTimer(0);
  const uint32_t expectDraw[] = {16000, 32000, 0, 16000};
  const uint16_t expectShown[] = {0, 16000, 32000, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(timer.flipPage(0, 16000, 1), 1u);
    EXPECT_EQ(timer.drawPage, expectDraw[i]);
    timer.waitFrames(1);  // the interrupt writes the queued address
    uint16_t start = uint16_t(readCrtc(m, 0x0C) << 8 | readCrtc(m, 0x0D));
    EXPECT_EQ(start, expectShown[i]) << i;
  }
  timer.stopFrameTimer();
}

}  // namespace
}  // namespace runtime
