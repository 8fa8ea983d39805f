// The notes viewer on the virtual PC: its keyboard handler takes the keys
// (the BIOS buffer gets none), the slides, the inertia, the second visit.
#include "setup/notes_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/key_script.h"
#include "host/machine_keys.h"
#include "pc/bios/bios.h"
#include "setup/notes_motion.h"
#include "setup/notes_text.h"
#include "setup/setup_rig_testing.h"
#include "setup/setup_state.h"

namespace setup::testing {
namespace {

TEST(NotesMotion, SlidesEndWhereTheyShould) {
  for (int target : {800, 801, 1234, 2704}) {
    const std::vector<int> down = slideDownPath(target);
    EXPECT_EQ(down.back(), target);
    // The brake may overshoot by a step; the last frame puts it at the target.
    EXPECT_TRUE(std::is_sorted(down.begin(), down.end() - 1)) << target;
    EXPECT_LE(down[down.size() - 2], target + 12) << target;
    EXPECT_EQ(down.front(), 0) << "speed 1/7 does not move yet";
    EXPECT_LT(down.size(), 400u);
    const std::vector<int> up = slideUpPath(target);
    EXPECT_EQ(up.back(), 0);
    EXPECT_TRUE(std::is_sorted(up.rbegin(), up.rend())) << target;
    EXPECT_GE(*std::min_element(up.begin(), up.end()), 0);
  }
  // Accelerating: the first 7 frames stand still, then one line per frame.
  const std::vector<int> down = slideDownPath(800);
  EXPECT_EQ(std::vector<int>(down.begin(), down.begin() + 9),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 2, 3}));
}

TEST(NotesMotion, KeysActThreeFramesAndSpeedFallsBackByFive) {
  NotesScroll s;
  uint8_t lastScan = 0x50;  // Down pressed once
  int pos = 800;
  std::vector<int> speeds;
  for (int frame = 0; frame < 6; ++frame) {
    EXPECT_FALSE(notesScrollFrame(s, lastScan, pos, 2704));
    speeds.push_back(s.speed);
  }
  EXPECT_EQ(speeds, (std::vector<int>{1, 2, 3, -2, 3, -2}));
  EXPECT_EQ(pos, 800) << "speeds below 8 do not move";

  // Held Down: the typematic repeat keeps the key coming; the speed stops
  // at 48, 6 lines a frame; PgDn adds 3 a frame without a limit.
  s = {};
  pos = 800;
  for (int frame = 0; frame < 100; ++frame) {
    lastScan = 0x50;
    notesScrollFrame(s, lastScan, pos, 100000);
  }
  EXPECT_EQ(s.speed, 48);
  for (int frame = 0; frame < 30; ++frame) {
    lastScan = 0x51;
    notesScrollFrame(s, lastScan, pos, 100000);
  }
  EXPECT_EQ(s.speed, 48 + 90);
  const int before = pos;
  lastScan = 0x01;
  EXPECT_TRUE(notesScrollFrame(s, lastScan, pos, 100000));
  EXPECT_EQ(pos, before + 138 / 8) << "the Esc frame still moves";
  // The range: never above 800, never past the last line.
  s = {};
  pos = 900;
  for (int frame = 0; frame < 200; ++frame) {
    lastScan = 0x49;
    notesScrollFrame(s, lastScan, pos, 2704);
  }
  EXPECT_EQ(pos, 800);
  EXPECT_EQ(notesMaxPos(2), 800);
  EXPECT_EQ(notesMaxPos(144), (144 + 25) * 16);
}

// The viewer alone on a machine, with keys through the keyboard controller.
class Viewer {
 public:
  explicit Viewer(const std::string& script, const std::string* nfo = nullptr)
      : state(rig.machine()), keys(rig.machine()) {
    if (nfo) SetupRig::put(rig.game(), "LUMENF.NFO", *nfo);
    std::vector<host::KeyItem> items;
    std::string error;
    EXPECT_TRUE(host::parseKeyScript(script, items, error)) << error;
    input = std::make_unique<host::KeyScriptInput>(items, keys);
    rig.machine().setInput(input.get());
    state.screen.scrollObserver = [this](int p) { positions.push_back(p); };
    loadNotes(state);
  }
  ~Viewer() { rig.machine().setInput(nullptr); }

  // Runs the viewer once; returns the positions of its scroll loop (those
  // between the two slides).
  std::vector<int> visit() {
    positions.clear();
    const int start = state.notesPos;
    showNotes(state);
    const std::vector<int> down = slideDownPath(start);
    const std::vector<int> up = slideUpPath(state.notesPos);
    EXPECT_GE(positions.size(), down.size() + up.size() + 1);
    EXPECT_TRUE(std::equal(down.begin(), down.end(), positions.begin()));
    EXPECT_TRUE(std::equal(up.rbegin(), up.rend(), positions.rbegin()));
    return std::vector<int>(positions.begin() + long(down.size()),
                            positions.end() - long(up.size()));
  }
  std::string row(int r) {
    std::string s(80, ' ');
    for (int c = 0; c < 80; ++c)
      s[size_t(c)] = char(rig.machine().read8(kTextMemory + r * 160 + c * 2));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  uint8_t attribute(int r) { return rig.machine().read8(kTextMemory + r * 160 + 1); }

  SetupRig rig;
  SetupState state;
  host::MachineKeys keys;
  std::unique_ptr<host::KeyScriptInput> input;
  std::vector<int> positions;
};

// The slide down to 800 takes about 150 frames; keys at frame 300 and
// later reach the scroll loop.
TEST(NotesViewer, WithoutTheFileTwoLinesAndNoMotion) {
  Viewer v("@300:down,@310:pgdn,@320:+pgdn,@400:-pgdn,@420:up,@500:esc");
  ASSERT_EQ(v.state.notesLines.size(), 2u);
  const std::vector<int> loop = v.visit();
  EXPECT_GT(loop.size(), 100u);
  for (int p : loop) ASSERT_EQ(p, 800);
  EXPECT_EQ(v.row(50), notesHeaderLines()[0]);
  EXPECT_EQ(v.attribute(50), 0x08);
  EXPECT_EQ(v.row(51), "");
  EXPECT_EQ(v.attribute(51), 0);
  EXPECT_TRUE(v.rig.machine().bios().keyBufferEmpty()) << "the BIOS saw none of the keys";
}

TEST(NotesViewer, AHundredLineFileScrollsDownToTheLastKeptRow) {
  std::string nfo;
  for (int i = 1; i <= 100; ++i) nfo += "  note " + std::to_string(i) + "\r\n";
  Viewer v("@300:+down,@900:-down,@1000:esc", &nfo);
  ASSERT_EQ(v.state.notesLines.size(), kMaxNotesLines);
  const std::vector<int> loop = v.visit();
  EXPECT_TRUE(std::is_sorted(loop.begin(), loop.end()));
  EXPECT_EQ(loop.back(), (144 + 25) * 16);
  EXPECT_EQ(v.state.notesPos, (144 + 25) * 16);
  EXPECT_EQ(v.row(52), "  note 64");
  EXPECT_EQ(v.attribute(52), 0x03);
  EXPECT_EQ(v.row(52 + 36), "  note 100");
  EXPECT_EQ(v.row(52 + 37), "");
  EXPECT_EQ(v.row(49 + 144), "");
  EXPECT_TRUE(v.rig.machine().bios().keyBufferEmpty());
}

TEST(NotesViewer, SecondVisitReturnsToTheSamePlace) {
  std::string nfo;
  for (int i = 1; i <= 300; ++i) nfo += "  note " + std::to_string(i) + "\n";
  // Hold Down for a while, let go, leave; come back and leave at once.
  Viewer v("@300:+down,@360:-down,@500:enter,@1100:+esc,@1300:-esc", &nfo);
  v.visit();
  const int left = v.state.notesPos;
  EXPECT_GT(left, 800);
  EXPECT_LT(left, 2704);
  const std::vector<int> second = v.visit();  // slide-in checked to end at `left`
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), left);
  EXPECT_EQ(v.state.notesPos, left);
}

TEST(NotesViewer, EscHeldDuringTheSlideInActsOnTheLoopsFirstFrame) {
  Viewer v("@40:+esc,@400:-esc");
  const std::vector<int> loop = v.visit();
  EXPECT_EQ(loop, std::vector<int>{800});
}

TEST(NotesViewer, EscTappedDuringTheSlideInIsLost) {
  // Pressed and let go before the loop runs: the release clears it, and the
  // viewer waits for the next key.
  Viewer v("@40:esc,@400:esc");
  const std::vector<int> loop = v.visit();
  EXPECT_GT(loop.size(), 100u);
}

TEST(NotesViewer, HugeFileWithLongLinesLoadsTheKeptLinesOnly) {
  std::string nfo;
  for (int i = 1; i <= 400; ++i) nfo += std::to_string(i) + std::string(10000, 'x') + "\n";
  Viewer v("@300:esc", &nfo);
  ASSERT_EQ(v.state.notesLines.size(), kMaxNotesLines);
  EXPECT_EQ(v.state.notesLines[2], "64" + std::string(78, 'x'));
  EXPECT_EQ(v.state.notesLines[143], "260" + std::string(77, 'x'));
  v.visit();
  EXPECT_EQ(v.row(52), "64" + std::string(78, 'x'));
  EXPECT_EQ(v.row(53).size(), 80u);
}

TEST(NotesViewer, HandlerAndRepeatAreRestoredAfterwards) {
  // Down held for one second after the viewer has closed: the BIOS gets the
  // press and, after the half-second delay, about ten repeats a second (the
  // viewer's fastest rate would fill its 15-key buffer).
  Viewer v("@300:esc,@600:+down,@670:-down");
  pc::Machine& m = v.rig.machine();
  const pc::FarPtr before = m.getVector(9);
  v.visit();
  EXPECT_EQ(m.getVector(9), before);
  ASSERT_LT(m.frameNumber(), 600u);
  while (m.frameNumber() < 700) m.idle();
  // Keys waiting in the BIOS buffer: head and tail at 0040:001A/001C, 16
  // two-byte slots from 0040:001E.
  const int waiting = ((m.read16(0x41C) - m.read16(0x41A)) / 2 + 16) % 16;
  EXPECT_GE(waiting, 5);
  EXPECT_LE(waiting, 8);
}

}  // namespace
}  // namespace setup::testing
