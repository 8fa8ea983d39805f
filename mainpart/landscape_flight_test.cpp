// The landscape effect on the virtual PC with small hand-made data: the
// opening transition, the fade on mark 6, Space, keys, bad members.
#include "mainpart/landscape_flight.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/keyboard_controller.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/vga_services.h"

namespace mainpart {
namespace {

using runtime::testing::FakePlayer;
using runtime::testing::HandArchive;
using runtime::testing::MachineFixture;
using Bytes = std::vector<uint8_t>;

// An LZSS3 stream of `rows` copies of one 1024-byte row: the row as
// literals, then copies from 1024 bytes back.
Bytes rowStream(const Bytes& row, int rows) {
  Bytes out;
  size_t flagAt = 0;
  int items = 8;
  auto item = [&](bool literal, std::initializer_list<uint8_t> bytes) {
    if (items == 8) {
      flagAt = out.size();
      out.push_back(0);
      items = 0;
    }
    if (literal) out[flagAt] |= uint8_t(1 << items);
    ++items;
    out.insert(out.end(), bytes);
  };
  for (uint8_t b : row) item(true, {b});
  size_t left = size_t(rows - 1) * 1024;
  while (left > 0) {
    size_t n = std::min<size_t>(left, 392);
    if (n >= 137)
      item(false, {0, 0xFF, uint8_t(4 << 3 | 7), uint8_t(n - 137)});
    else if (n >= 10)
      item(false, {0, uint8_t(0x80 | ((n - 10) & 0x78) | 7), uint8_t(4 << 3 | ((n - 10) & 7))});
    else
      item(false, {0, uint8_t(4 << 3 | (n - 3))});
    left -= n;
  }
  return out;
}

Bytes curveFile(int32_t c2, int32_t c3) {
  Bytes out;
  auto put = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  };
  put(1);
  for (int32_t v : {0, 0, c2, c3, 0, 4366 * 65536}) put(v);
  return out;
}

Bytes landPalette() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t(20 + (i / 3) % 40);
  p[3 * 69] = 10, p[3 * 69 + 1] = 30, p[3 * 69 + 2] = 36;
  return p;
}

Bytes heightRow() {
  Bytes row(1024);
  for (int x = 0; x < 1024; ++x) row[x] = uint8_t((x / 3) % 7 * 9);  // ridges across x
  return row;
}
Bytes colourRow() {
  Bytes row(1024);
  for (int x = 0; x < 1024; ++x) row[x] = uint8_t(100 + x % 50);
  return row;
}

std::vector<HandArchive::Member> members(bool withX = true) {
  std::vector<HandArchive::Member> m = {
      {"LANDGND.LZ3", rowStream(heightRow(), 1024)},
      {"LANDTOP.LZ3", rowStream(colourRow(), 1024)},
      {"LAND.PAL", landPalette()},
      // Along +y at half a cell a frame, at height offset 60, heading 0.
      {"LANDSPLY.DAT", curveFile(32768, 100 * 65536)},
      {"LANDSPLH.DAT", curveFile(0, 60 * 65536)},
      {"LANDSPLA.DAT", curveFile(0, 0)}};
  if (withX) m.push_back({"LANDSPLX.DAT", curveFile(0, 512 * 65536)});
  return m;
}

// The colour every display frame showed at the centre of the screen.
struct CentreColours : pc::FrameSink {
  void frame(const pc::FrameInfo& info) override {
    if (info.width != 320) return;
    uint8_t index = info.pixels[200 * 320 + 160];
    colours.push_back({info.dac[3 * index], info.dac[3 * index + 1], info.dac[3 * index + 2]});
  }
  std::vector<std::array<uint8_t, 3>> colours;
};

using Body = std::function<void(MainPart&)>;

// Runs `body` as a show program: start-up, unchained screen with a grey
// picture, timer taken over; the shutdown after it.
pc::ExecResult run(MachineFixture& f, const Body& body) {
  pc::Machine& m = *f.machine;
  m.dos().registerProgram("test.004", [body](pc::Program& p) {
    MainPart part(p.machine);
    part.rt.startUp();
    runtime::setUnchained(p.machine);
    runtime::fillVideo(p.machine, 0, 65536, 7);
    Bytes grey(768, 50);
    runtime::setPalette(p.machine, 0, 256, grey.data());
    part.rt.takeOverTimer();
    body(part);
    part.rt.shutDown();
    return 0;
  });
  return m.dos().exec("test.004", "");
}

bool planesAgree(pc::Machine& m, uint32_t page) {
  for (uint32_t off = page; off < page + 16000; ++off) {
    uint8_t p0 = m.vga().plane(0, off);
    for (int p = 1; p < 4; ++p)
      if (m.vga().plane(p, off) != p0) return false;
  }
  return true;
}

TEST(LandscapeFlight, FadesInThroughColour69AndOutToBlackOnMark6) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  f.putGameFile("lumenf.exe", HandArchive::build(64, members()));
  FakePlayer player(m);
  CentreColours sink;
  m.setFrameSink(&sink);
  runtime::MemoryMark before{}, after{};
  int hookCalls = 0, framesToBlack = 0;
  Bytes dacAtEnd(768, 1);
  auto result = run(f, [&](MainPart& part) {
    part.rt.timer.frameHook = [&] { ++hookCalls; };
    before = part.rt.markMemory();
    LandscapeFlight flight(part);
    flight.prepare();
    flight.openingTransition();
    for (int i = 0; i < 20; ++i) flight.frame();
    // Mark 6: the fade starts and ends the flight 128 frames on.
    player.set(runtime::kBlockMarks + 6, 1);
    uint64_t markFrame = m.frameNumber();
    while (flight.flying()) flight.frame();
    framesToBlack = int(m.frameNumber() - markFrame);
    part.rt.waitFrames(1);
    m.vga().dac(dacAtEnd.data());
    int calls = hookCalls;
    flight.finish();
    after = part.rt.markMemory();
    part.rt.waitFrames(2);
    EXPECT_GT(hookCalls, calls) << "the previous hook runs again";
    EXPECT_EQ(calls, 0) << "the previous hook is not called during the flight";
  });
  m.setFrameSink(nullptr);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(after.low, before.low);
  EXPECT_EQ(after.high, before.high);
  EXPECT_EQ(dacAtEnd, Bytes(768, 0));
  EXPECT_GE(framesToBlack, 128);
  EXPECT_LE(framesToBlack, 131);
  // Grey fades one unit a frame to (10, 30, 36) and stays there while the
  // palette changes to the landscape's (entry 69 is that colour), until the
  // first landscape frame is shown.
  const std::array<uint8_t, 3> grey{50, 50, 50}, opening{10, 30, 36};
  auto firstOpening = std::find(sink.colours.begin(), sink.colours.end(), opening);
  ASSERT_NE(firstOpening, sink.colours.end());
  EXPECT_NE(std::find(sink.colours.begin(), firstOpening, grey), firstOpening);
  auto firstOther =
      std::find_if(firstOpening, sink.colours.end(), [&](const auto& c) { return c != opening; });
  ASSERT_NE(firstOther, sink.colours.end());
  EXPECT_GE(firstOther - firstOpening, 3) << "fill, new palette and first frame all show it";
  for (auto it = sink.colours.begin(); it != firstOpening; ++it) {
    EXPECT_LE((*it)[0], 50);
    EXPECT_GE((*it)[0], 10);
  }
}

TEST(LandscapeFlight, SpaceEndsTheFlightAndJumpsTheMusicUnlessMark7) {
  for (bool mark7 : {false, true}) {
    MachineFixture f;
    pc::Machine& m = *f.machine;
    f.putGameFile("lumenf.exe", HandArchive::build(64, members()));
    FakePlayer player(m);
    if (mark7) player.set(runtime::kBlockMarks + 7, 1);
    uint8_t* stop = nullptr;
    int polls = 0;
    player.onPoll = [&] {
      if (stop && ++polls == 3000) *stop = runtime::kStopSpace;
      // The player reaches mark 8 once it has jumped (or anyway, with 7).
      if (player.at(runtime::kBlockJumpRequest) == 1 || mark7)
        player.set(runtime::kBlockMarks + 8, 1);
    };
    auto result = run(f, [&](MainPart& part) {
      stop = &part.rt.stopKey;
      landscape(part);
      EXPECT_EQ(part.rt.stopKey, runtime::kStopSpace);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(player.at(runtime::kBlockJumpRequest), mark7 ? 0 : 1) << mark7;
    if (!mark7) {
      EXPECT_EQ(player.at(runtime::kBlockJumpHigh), 0x19);
      EXPECT_EQ(player.at(runtime::kBlockJumpLow), 0x3C);
    }
  }
}

TEST(LandscapeFlight, WithoutThePlayerFliesUntilSpace) {
  MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(64, members()));
  int frames = 0;
  auto result = run(f, [&](MainPart& part) {
    LandscapeFlight flight(part);
    flight.prepare();
    flight.openingTransition();
    // Far past the end of the path and of any music.
    while (flight.flying() && frames < 300) {
      flight.frame();
      ++frames;
    }
    EXPECT_EQ(flight.fade, -1);
    part.rt.stopKey = runtime::kStopSpace;
    EXPECT_FALSE(flight.flying());
    flight.finish();
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(frames, 300);
}

// Keys pressed on the keyboard controller, held for `frames` flight frames,
// then one frame after the release (a key that was just changed is not
// levelled out in that frame).
void hold(pc::Machine& m, LandscapeFlight& flight, uint8_t code, bool extended, int frames) {
  m.keyboardController().press(code, extended);
  for (int i = 0; i < frames; ++i) flight.frame();
  m.keyboardController().release(code, extended);
  flight.frame();
}

TEST(LandscapeFlight, ManualFlightByKeysAndBackToThePath) {
  MachineFixture f;
  pc::Machine& m = *f.machine;
  f.putGameFile("lumenf.exe", HandArchive::build(64, members()));
  auto result = run(f, [&](MainPart& part) {
    LandscapeFlight flight(part);
    flight.prepare();
    flight.openingTransition();
    for (int i = 0; i < 10; ++i) flight.frame();
    EXPECT_TRUE(flight.cam.autopilot);
    EXPECT_TRUE(flight.cam.detail);
    EXPECT_FALSE(planesAgree(m, flight.drawPage)) << "detail: half columns";
    // Left once: manual flight, and the camera turns.
    int32_t heading = flight.cam.heading;
    hold(m, flight, 0x4B, true, 1);
    EXPECT_FALSE(flight.cam.autopilot);
    EXPECT_LT(flight.cam.heading, heading);
    // Held Right and Up run into their limits; Up speeds up each count.
    hold(m, flight, 0x4D, true, 200);
    EXPECT_EQ(flight.cam.roll, kLandRollLimit);
    hold(m, flight, 0x48, true, 200);
    EXPECT_EQ(flight.cam.pitch, -kLandPitchLimit);
    EXPECT_GT(flight.cam.speed, 200);
    hold(m, flight, 0x50, true, 50);
    EXPECT_LT(flight.cam.speed, 200);
    // PgDn raises the offset to its limit, PgUp lowers it to 0.
    hold(m, flight, 0x51, true, 300);
    EXPECT_EQ(flight.cam.heightOffset, flight.cam.maxHeightOffset);
    hold(m, flight, 0x49, true, 300);
    EXPECT_EQ(flight.cam.heightOffset, 0);
    // D held for many frames toggles detail once.
    hold(m, flight, 0x20, false, 30);
    EXPECT_FALSE(flight.cam.detail);
    EXPECT_TRUE(planesAgree(m, flight.drawPage)) << "normal mode: whole columns";
    hold(m, flight, 0x20, false, 1);
    EXPECT_TRUE(flight.cam.detail);
    // A: back on the path from its start, speed 30.
    hold(m, flight, 0x1E, false, 3);
    EXPECT_TRUE(flight.cam.autopilot);
    EXPECT_EQ(flight.cam.speed, kLandSpeed);
    EXPECT_LE(flight.cam.pathTime, 2u);
    EXPECT_EQ(flight.cam.x, 512u << 22);
    EXPECT_EQ(flight.cam.heading, 0);
    flight.finish();
  });
  EXPECT_EQ(result.status, 0);
}

TEST(LandscapeFlight, BadHeightMapStillFliesAndStaysInsideTheBlock) {
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes good = rowStream(heightRow(), 1024);
  Bytes corrupt = good;
  for (size_t i = 1100; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  const Case cases[] = {
      {"truncated", Bytes(good.begin(), good.begin() + 900)},
      {"three maps long", rowStream(heightRow(), 3072)},
      {"corrupted", corrupt},
      {"larger than the block", Bytes(0x280000, 0xFF)},
  };
  for (const Case& c : cases) {
    MachineFixture f;
    f.putGameFile("lumenf.exe", HandArchive::build(64, members()));
    f.putUserFile("LANDGND.LZ3", c.file);
    auto result = run(f, [&](MainPart& part) {
      uint32_t top = part.rt.memory.high().top;
      // Past the map block, the curves and the projection table.
      uint32_t guard = top + kLandBlock + 0x12000, guardSize = 0x200000;
      std::fill_n(part.rt.ram(guard, guardSize), guardSize, uint8_t(0xA5));
      LandscapeFlight flight(part);
      flight.prepare();
      EXPECT_EQ(flight.block, top) << c.what;
      flight.openingTransition();
      for (int i = 0; i < 5; ++i) flight.frame();
      const uint8_t* g = part.rt.ram(guard, guardSize);
      EXPECT_EQ(std::count(g, g + guardSize, 0xA5), guardSize) << c.what;
      EXPECT_LE(flight.cam.heightOffset, flight.cam.maxHeightOffset) << c.what;
      flight.finish();
    });
    EXPECT_EQ(result.status, 0) << c.what;
  }
}

TEST(LandscapeFlight, MissingCurveFilePanicsWithItsName) {
  MachineFixture f;
  f.putGameFile("lumenf.exe", HandArchive::build(64, members(false)));
  auto result = run(f, [&](MainPart& part) { landscape(part); });
  std::string out = f.output.out;
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(out.find("\n\rlandsplx.dat"), std::string::npos) << out;
  EXPECT_EQ(f.machine->vga().mode(), 3);
}

}  // namespace
}  // namespace mainpart
