// The landscape with the generated game data (build/game/lumenf.exe): the
// whole flight from the previous picture to black, every display frame
// checked.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mainpart/landscape_flight.h"
#include "pc/dos/dos.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::MachineFixture;
using Bytes = std::vector<uint8_t>;

Bytes gameArchive() {
  const char* build = std::getenv("LUMENF_BUILD_DIR");
  if (build == nullptr) return {};
  std::ifstream in(std::filesystem::path(build) / "game" / "lumenf.exe", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Per display frame: the share of sky in the upper half of the screen and
// whether the whole screen is black.
struct FrameLog : pc::FrameSink {
  void frame(const pc::FrameInfo& info) override {
    if (info.width != 320) return;
    const uint8_t* sky = info.dac + 3 * kLandSky;
    int skyPixels = 0;
    bool black = true;
    for (int i = 0; i < 320 * 400; ++i) {
      const uint8_t* c = info.dac + 3 * info.pixels[i];
      if (i < 320 * 200 && c[0] == sky[0] && c[1] == sky[1] && c[2] == sky[2]) ++skyPixels;
      if (c[0] | c[1] | c[2]) black = false;
    }
    skyShare.push_back(double(skyPixels) / (320 * 200));
    blackFrame.push_back(black);
  }
  std::vector<double> skyShare;
  std::vector<bool> blackFrame;
};

TEST(LandscapeShow, FliesTheGeneratedPathClearOfTheHillsAndFadesOnMark6) {
  Bytes archive = gameArchive();
  if (archive.empty()) GTEST_SKIP() << "no generated game folder (LUMENF_BUILD_DIR)";
  MachineFixture f;
  pc::Machine& m = *f.machine;
  f.putGameFile("lumenf.exe", archive);
  FakePlayer player(m);
  FrameLog log;
  size_t flightFirst = 0, flightLast = 0, fadeFirst = 0;
  uint32_t lastPathTime = 0;
  m.dos().registerProgram("test.004", [&](pc::Program& p) {
    MainPart part(p.machine);
    part.rt.startUp();
    runtime::setUnchained(p.machine);
    Bytes grey(768, 40);
    runtime::setPalette(p.machine, 0, 256, grey.data());
    part.rt.takeOverTimer();
    m.setFrameSink(&log);
    LandscapeFlight flight(part);
    flight.prepare();
    flight.openingTransition();
    flightFirst = log.skyShare.size() + 2;  // the first page shown
    // The music's mark 6 comes near the end of the path.
    while (flight.flying()) {
      if (flight.cam.pathTime >= 4100 && fadeFirst == 0) {
        player.set(runtime::kBlockMarks + 6, 1);
        flightLast = log.skyShare.size();
        fadeFirst = log.skyShare.size();
      }
      lastPathTime = flight.cam.pathTime;
      flight.frame();
    }
    for (int i = 0; i < 6; ++i) part.rt.waitFrames(1);
    flight.finish();
    m.setFrameSink(nullptr);
    part.rt.shutDown();
    return 0;
  });
  auto result = m.dos().exec("test.004", "");
  ASSERT_EQ(result.status, 0);
  ASSERT_GT(flightLast, flightFirst);
  EXPECT_GE(lastPathTime, 4100u);
  double least = 1;
  size_t where = 0;
  for (size_t i = flightFirst; i < flightLast; ++i)
    if (log.skyShare[i] < least) least = log.skyShare[i], where = i;
  // Never inside a hill: some sky in the upper half of every frame.
  EXPECT_GT(least, 0.05) << "frame " << where - flightFirst << " of the flight";
  // The fade takes 128 frames: half way the picture still shows, after it
  // (and a frame or two for the last upload) the screen is black to the end.
  ASSERT_GT(log.blackFrame.size(), fadeFirst + 132);
  EXPECT_FALSE(log.blackFrame[fadeFirst + 64]);
  for (size_t i = fadeFirst + 131; i < log.blackFrame.size(); ++i)
    EXPECT_TRUE(log.blackFrame[i]) << i - fadeFirst << " frames after the mark";
}

}  // namespace
}  // namespace mainpart
