/*
 * Checks the key script from text to key events. The parser tests compare items, error messages
 * and key names; the text test covers the choice between a literal script and a file. The run
 * tests parse a script, hand the items to KeyScriptInput and drive it with a virtual clock that
 * the recording keyboard also reads. The clock is set first and advanceTo called after, so each
 * recorded event carries the time at which it was sent.
 */
#include "host/key_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host {
namespace {

using Action = KeyItem::Action;

struct GoodCase {
  const char* item;
  Action action;
  uint8_t code;
  bool extended;
  // Empty means the item has no frame prefix, which differs from frame 0: "@0:esc" must yield a
  // frame holding 0.
  std::optional<uint64_t> frame;
};

// Several keys share a code and differ only in the extended flag: ins and kp0 are both 0x52, enter
// and kpenter both 0x1C. That is why both fields are compared. The last row shows that blanks
// around an item and its letter case do not matter.
TEST(KeyScriptParse, GoodItems) {
  const GoodCase cases[] = {
      {"esc", Action::Tap, 0x01, false, {}},
      {"enter", Action::Tap, 0x1C, false, {}},
      {"space", Action::Tap, 0x39, false, {}},
      {"tab", Action::Tap, 0x0F, false, {}},
      {"backspace", Action::Tap, 0x0E, false, {}},
      {"up", Action::Tap, 0x48, true, {}},
      {"down", Action::Tap, 0x50, true, {}},
      {"left", Action::Tap, 0x4B, true, {}},
      {"right", Action::Tap, 0x4D, true, {}},
      {"pgup", Action::Tap, 0x49, true, {}},
      {"pgdn", Action::Tap, 0x51, true, {}},
      {"home", Action::Tap, 0x47, true, {}},
      {"end", Action::Tap, 0x4F, true, {}},
      {"ins", Action::Tap, 0x52, true, {}},
      {"del", Action::Tap, 0x53, true, {}},
      {"a", Action::Tap, 0x1E, false, {}},
      {"q", Action::Tap, 0x10, false, {}},
      {"m", Action::Tap, 0x32, false, {}},
      {"z", Action::Tap, 0x2C, false, {}},
      {"1", Action::Tap, 0x02, false, {}},
      {"9", Action::Tap, 0x0A, false, {}},
      {"0", Action::Tap, 0x0B, false, {}},
      {"kp0", Action::Tap, 0x52, false, {}},
      {"kp5", Action::Tap, 0x4C, false, {}},
      {"kp9", Action::Tap, 0x49, false, {}},
      {"kpplus", Action::Tap, 0x4E, false, {}},
      {"kpminus", Action::Tap, 0x4A, false, {}},
      {"kpenter", Action::Tap, 0x1C, true, {}},
      {"f1", Action::Tap, 0x3B, false, {}},
      {"f10", Action::Tap, 0x44, false, {}},
      {"f11", Action::Tap, 0x57, false, {}},
      {"f12", Action::Tap, 0x58, false, {}},
      {"lshift", Action::Tap, 0x2A, false, {}},
      {"rshift", Action::Tap, 0x36, false, {}},
      {"ctrl", Action::Tap, 0x1D, false, {}},
      {"alt", Action::Tap, 0x38, false, {}},
      {"numlock", Action::Tap, 0x45, false, {}},
      {"capslock", Action::Tap, 0x3A, false, {}},
      {"+space", Action::Press, 0x39, false, {}},
      {"-space", Action::Release, 0x39, false, {}},
      {"@0:esc", Action::Tap, 0x01, false, 0},
      {"@250:+left", Action::Press, 0x4B, true, 250},
      {"@70:-kp7", Action::Release, 0x47, false, 70},
      {" Enter ", Action::Tap, 0x1C, false, {}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<KeyItem> items;
    std::string error;
    // Must hold before items[0] is read below; the ASSERT ends the test instead of indexing an
    // empty vector.
    ASSERT_TRUE(parseKeyScript(c.item, items, error)) << error;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].action, c.action);
    EXPECT_EQ(items[0].key.code, c.code);
    EXPECT_EQ(items[0].key.extended, c.extended);
    EXPECT_EQ(items[0].frame, c.frame);
  }
}

// An item with text is quoted in the message, an empty one is given by its position counted from
// 1: in "a,,b" the gap is item 2. The sign belongs after the frame prefix, so "-@3:a" is refused
// where "@250:+left" is accepted. The last frame number has 20 digits and exceeds the 64-bit
// maximum, 18446744073709551615.
TEST(KeyScriptParse, BadItemsAreNamed) {
  struct BadCase {
    const char* script;
    const char* named;  // must appear in the message
  };
  const BadCase cases[] = {
      {"esc,foo,enter", "\"foo\""},
      {"a,,b", "item 2"},
      {"a,", "item 2"},
      {"+", "\"+\""},
      {"@12", "\"@12\""},
      {"@x:a", "\"@x:a\""},
      {"@:a", "\"@:a\""},
      {"@5:", "\"@5:\""},
      {"f13", "\"f13\""},
      {"f0", "\"f0\""},
      {"f01", "\"f01\""},
      {"kp10", "\"kp10\""},
      {"++a", "\"++a\""},
      {"-@3:a", "\"-@3:a\""},
      {"@-3:a", "\"@-3:a\""},
      {"space,@99999999999999999999:a", "item 2"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<KeyItem> items;
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, items, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    // In "esc,foo,enter" the first item is good, yet it must not be handed out: a script is
    // accepted whole or not at all.
    EXPECT_TRUE(items.empty());
  }
}

// An entirely empty script succeeds, unlike the empty item after the comma in "a,".
TEST(KeyScriptParse, EmptyScriptHasNoItems) {
  std::vector<KeyItem> items;
  std::string error;
  EXPECT_TRUE(parseKeyScript("", items, error));
  EXPECT_TRUE(items.empty());
}

// Every key a script can name has a name that reads back as the same key
// (a recording writes the window's keys by these names).
TEST(KeyNames, EveryKeyNamesItselfBack) {
  const char* names[] = {"esc",  "enter",  "space",   "tab",   "backspace", "up",    "down",
                         "left", "right",  "pgup",    "pgdn",  "home",      "end",   "ins",
                         "del",  "a",      "m",       "z",     "0",         "9",     "kp0",
                         "kp9",  "kpplus", "kpenter", "kpdiv", "f1",        "f10",   "f11",
                         "f12",  "lshift", "ralt",    "rctrl", "numlock",   "slash", "backquote"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    KeyCode key, back;
    ASSERT_TRUE(keyByName(name, key));
    // The written name may differ from the one looked up, so the codes are compared and not the
    // names.
    std::string written = keyName(key);
    ASSERT_FALSE(written.empty());
    ASSERT_TRUE(keyByName(written, back));
    EXPECT_EQ(back, key);
  }
}

// --keys takes a script or a file of one (lines count as commas); a value
// that can only be a file name but names none is an error, not a script.
TEST(KeyScriptText, FromTheValueOrTheFileItNames) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time from sharing the file.
  fs::path file =
      fs::temp_directory_path() / ("lumenf-keys-" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read. It mixes a plain newline, a CR LF and a blank last line; none of them may leave a CR or
  // an empty item in the script.
  std::ofstream(file) << "@10:+space,@11:-space\nenter\r\n\n";
  std::string script, error;
  ASSERT_TRUE(keyScriptText(file.string(), script, error)) << error;
  EXPECT_EQ(script, "@10:+space,@11:-space,enter");
  ASSERT_TRUE(keyScriptText("@5:esc,enter", script, error));
  EXPECT_EQ(script, "@5:esc,enter");
  fs::remove(file);
  // The same path now names no file, so it must fail with the path in the message instead of being
  // taken as a script.
  EXPECT_FALSE(keyScriptText(file.string(), script, error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_FALSE(keyScriptText("out/keys", script, error));
}

// A keyboard that records what reaches it; the "program" takes bytes when
// the test says so, or at once when autoTake is set.
struct RecordingKeys : KeyTarget {
  struct Event {
    bool press;
    KeyCode key;
    pc::Time at;
  };
  std::vector<Event> events;
  // Must point at the test's clock before the first key arrives, since record() dereferences it;
  // SetUp does this.
  const pc::Time* clock = nullptr;
  bool autoTake = true;
  bool pending = false;
  void press(KeyCode key) override { record(true, key); }
  void release(KeyCode key) override { record(false, key); }
  // With autoTake off, one event blocks this until the test clears pending by hand.
  bool consumed() const override { return autoTake || !pending; }
  void record(bool press, KeyCode key) {
    events.push_back({press, key, *clock});
    // Set by releases as well as presses, so a test has to clear it after each event it wants
    // taken.
    pending = true;
  }
};

struct KeyScriptRun : ::testing::Test {
  pc::Time now = 0;
  RecordingKeys keys;
  // Declared after keys, so it is destroyed before the keyboard it was given.
  std::unique_ptr<KeyScriptInput> input;
  void SetUp() override { keys.clock = &now; }
  // A failed ASSERT in here leaves only this helper; the test body would still go on.
  void start(const char* script) {
    std::vector<KeyItem> items;
    std::string error;
    ASSERT_TRUE(parseKeyScript(script, items, error)) << error;
    input = std::make_unique<KeyScriptInput>(std::move(items), keys);
  }
  // The deterministic machine: jump to the device's next event.
  void jump() {
    now = input->nextEvent(now);
    // kNever means that nothing is left to do, so jumping there would make no sense.
    ASSERT_NE(now, pc::kNever);
    input->advanceTo(now);
  }
  void stepTo(pc::Time t) {
    now = t;
    input->advanceTo(now);
  }
};

TEST_F(KeyScriptRun, TapsPressThenReleaseInOrderWithGaps) {
  start("a,up,kp5");
  while (!input->exhausted()) jump();
  // Three taps give six events: even indexes are presses, odd ones releases, and i / 2 is the
  // index of the key.
  ASSERT_EQ(keys.events.size(), 6u);
  const KeyCode want[] = {{0x1E, false}, {0x48, true}, {0x4C, false}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys.events[i].press, i % 2 == 0);
    EXPECT_EQ(keys.events[i].key, want[i / 2]);
    if (i > 0) {
      EXPECT_GE(keys.events[i].at - keys.events[i - 1].at, kKeyGap);
    }
  }
  EXPECT_EQ(input->nextEvent(now), pc::kNever);
}

// The clock reaches 499 ms in steps of 7 with the press of x still unread, and its release must
// not be sent. The script keeps asking to be called again within 5 ms, because no timed event
// announces that the program has read a key.
TEST_F(KeyScriptRun, WaitsUntilTheProgramTookTheKey) {
  keys.autoTake = false;
  start("x,y");
  stepTo(1 * pc::kMillisecond);
  ASSERT_EQ(keys.events.size(), 1u);  // x down
  // Nothing taken: the release waits however long it takes.
  for (pc::Time t = 2; t < 500; t += 7) stepTo(t * pc::kMillisecond);
  ASSERT_EQ(keys.events.size(), 1u);
  EXPECT_FALSE(input->exhausted());
  EXPECT_LE(input->nextEvent(now), now + 5 * pc::kMillisecond) << "keeps looking";
  keys.pending = false;  // the program reads the key
  stepTo(now + pc::kMillisecond);
  ASSERT_EQ(keys.events.size(), 2u);  // x up, at once: the gap has long passed
  EXPECT_FALSE(keys.events[1].press);
  // Taken at once, the next press still keeps the gap.
  keys.pending = false;
  pc::Time releasedAt = now;
  // One time unit short of the gap nothing may go out; the next step lands exactly on it.
  stepTo(releasedAt + kKeyGap - 1);
  EXPECT_EQ(keys.events.size(), 2u);
  stepTo(releasedAt + kKeyGap);
  ASSERT_EQ(keys.events.size(), 3u);
  EXPECT_EQ(keys.events[2].key, (KeyCode{0x15, false}));
}

// Items with a frame go by the clock alone. The press of space is never marked as taken, yet the
// next event is still frame 12 and not a short poll. Only the release of esc, the second half of a
// tap, waits for both the program and the gap.
TEST_F(KeyScriptRun, FrameItemsGoAtTheirFrameWhetherTakenOrNot) {
  keys.autoTake = false;
  start("@10:+space,@12:-space,@12:esc");
  EXPECT_EQ(input->nextEvent(0), frameStart(10));
  // The last moment before the frame: an early press would show here.
  stepTo(frameStart(10) - 1);
  EXPECT_TRUE(keys.events.empty());
  jump();
  ASSERT_EQ(keys.events.size(), 1u);
  EXPECT_EQ(keys.events[0].at, frameStart(10));
  EXPECT_EQ(input->nextEvent(now), frameStart(12));
  jump();
  // The release and the press of esc go at frame 12 together; esc's
  // release waits for the program.
  ASSERT_EQ(keys.events.size(), 3u);
  EXPECT_FALSE(keys.events[1].press);
  EXPECT_EQ(keys.events[1].key.code, 0x39);
  EXPECT_TRUE(keys.events[2].press);
  EXPECT_EQ(keys.events[2].key.code, 0x01);
  EXPECT_EQ(keys.events[2].at, frameStart(12));
  EXPECT_FALSE(input->exhausted());
  // Stands for the program reading the keys; with the gap also over, the fourth event goes and
  // ends the script.
  keys.pending = false;
  stepTo(frameStart(12) + kKeyGap);
  ASSERT_EQ(keys.events.size(), 4u);
  EXPECT_TRUE(input->exhausted());
}

// A frame already past does not let b overtake a. At frame 5 only a goes down; one gap later its
// release and the press of b share one time. The release of b is not among the three events yet.
TEST_F(KeyScriptRun, LateFrameItemGoesRightAfterItsPredecessor) {
  start("a,@1:b");
  stepTo(frameStart(5));  // frame 1 long gone
  // a down; b waits for a's release, then follows it without a gap.
  ASSERT_EQ(keys.events.size(), 1u);
  stepTo(frameStart(5) + kKeyGap);
  ASSERT_EQ(keys.events.size(), 3u);
  EXPECT_EQ(keys.events[2].at, keys.events[1].at);
  EXPECT_EQ(keys.events[2].key.code, 0x30);
}

TEST_F(KeyScriptRun, EmptyScriptIsExhaustedAtOnce) {
  start("");
  EXPECT_TRUE(input->exhausted());
  // With no items there must be no wake-up at all, not even at time 0.
  EXPECT_EQ(input->nextEvent(0), pc::kNever);
}

}  // namespace
}  // namespace host
