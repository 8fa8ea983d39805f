// The show's three modules as the player mixes them: left and right equally
// loud, the low end (kick and bass) in the middle, also after a jump, and the
// credits music playing until the credits fade it out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/music_modules.h"
#include "content/music_timeline.h"
#include "player/module_engine.h"

namespace player {
namespace {

// Sums of squares per channel, of the whole signal and of its low end (a
// one-pole low-pass at about 140 Hz: kick and bass).
struct Loudness {
  double left = 0, right = 0, lowLeft = 0, lowRight = 0;
  double lpLeft = 0, lpRight = 0;
  void add(const std::vector<int16_t>& stereo) {
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
      double l = stereo[i], r = stereo[i + 1];
      left += l * l;
      right += r * r;
      lpLeft += 0.02 * (l - lpLeft);
      lpRight += 0.02 * (r - lpRight);
      lowLeft += lpLeft * lpLeft;
      lowRight += lpRight * lpRight;
    }
  }
  static double db(double a, double b) { return 10 * std::log10(a / b); }
  double balance() const { return db(left, right); }
  double lowBalance() const { return db(lowLeft, lowRight); }
};

struct Case {
  const char* member;
  content::Bytes (*module)();
};
const Case kModules[] = {{"NDTIT2.MOD", content::introModule},
                         {"MAIN2.MOD", content::mainModule},
                         {"SKMOTION.MOD", content::creditsModule}};

void load(ModuleEngine& engine, const content::Bytes& mod) {
  std::string error;
  ASSERT_TRUE(engine.load(mod.data(), mod.size(), error)) << error;
}

TEST(ModuleMix, EachModuleIsAsLoudLeftAsRightWithKickAndBassInTheMiddle) {
  for (const Case& c : kModules) {
    ModuleEngine engine;
    load(engine, c.module());
    engine.start(44100, 2);
    Loudness loud;
    int ticks = 0;
    while (!engine.playTick().ended) {
      loud.add(engine.samples());
      ++ticks;
    }
    EXPECT_GT(ticks, 3000) << c.member;
    EXPECT_GT(loud.left, 0) << c.member;
    EXPECT_LE(std::fabs(loud.balance()), 1.5) << c.member << " left/right in dB";
    EXPECT_LE(std::fabs(loud.lowBalance()), 1.0) << c.member << " low end left/right in dB";
  }
}

// A skipped effect makes the music jump; the voices stay where they were.
TEST(ModuleMix, AJumpKeepsTheMix) {
  ModuleEngine engine;
  load(engine, content::mainModule());
  engine.start(44100, 2);
  for (int t = 0; t < 500; ++t) engine.playTick();
  for (const content::JumpTarget& j : content::mainTimeline().targets) {
    int position = (j.target >> 8) * 64 + (j.target & 0xFF);
    ASSERT_TRUE(engine.jump(position / 64, position % 64)) << std::hex << j.target;
    Loudness loud;
    for (int t = 0; t < 1500 && !engine.playTick().ended; ++t) loud.add(engine.samples());
    EXPECT_LE(std::fabs(loud.lowBalance()), 1.0) << "after a jump to " << std::hex << j.target;
  }
}

// The credits start their fade at the script's last entry and end it with
// the module's minimum length; the music plays into that fade.
TEST(ModuleMix, TheCreditsMusicPlaysUntilItsFade) {
  const int32_t fadeEnd = content::creditsTimeline().minimumTicks;
  ModuleEngine engine;
  load(engine, content::creditsModule());
  engine.start(44100, 0);
  int32_t tick = 0, lastNote = -1;
  for (;; ++tick) {
    ASSERT_LT(tick, 20000);
    const TickEvents& e = engine.playTick();
    if (e.ended) break;
    if (!e.notes.empty()) lastNote = tick;
  }
  EXPECT_GE(tick, fadeEnd) << "the module lasts to the end of the fade";
  EXPECT_LE(std::abs(fadeEnd - lastNote), 100) << "last note at tick " << lastNote;
}

}  // namespace
}  // namespace player
