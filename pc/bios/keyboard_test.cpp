// The BIOS keyboard: scan codes to buffer words and shift states, int 16h
// reading, waiting and its end when a headless run has no keys left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/keyboard_controller.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Drives the emulated keyboard from the controller end and checks what a program would see at the
// other. Scan codes go in through the keyboard controller, time is run on so that int 9 can decode
// them, and the results are read back through int 16h or straight from the data area at 0417h,
// 041Ah and 041Ch. Each test, and each table case, builds its own Machine, so held keys and lock
// states do not carry over. The waiting tests feed keys from a timed script, which a machine uses
// only between the two setInput calls.
void runFor(Machine& m, Time dt) {
  Time end = m.now() + dt;
  while (m.now() < end) m.idle();
}

// Key actions in a compact form: "+2A" press, "-2A" release, "2A" both;
// a leading "e" marks an E0 key ("e48").
void play(Machine& m, const std::vector<std::string>& actions) {
  KeyboardController& k = m.keyboardController();
  for (std::string a : actions) {
    char op = (a[0] == '+' || a[0] == '-') ? a[0] : ' ';
    if (op != ' ') a = a.substr(1);
    bool ext = a[0] == 'e';
    if (ext) a = a.substr(1);
    uint8_t code = uint8_t(std::stoi(a, nullptr, 16));
    // An action without a sign leaves op as a space and passes both tests, so "2A" is a press
    // followed by a release.
    if (op != '-') k.press(code, ext);
    if (op != '+') k.release(code, ext);
    // The bytes reach the buffer only while machine time passes, so each action gets 10 ms for its
    // interrupts before the next one.
    runFor(m, 10 * kMillisecond);
  }
}

// Function 01h comes first because function 00h on an empty buffer would wait for a key and end in
// HostQuit. The peek leaves the word in place and function 00h then removes it, so the loop ends
// with the buffer empty.
std::vector<uint16_t> drainBuffer(Machine& m) {
  std::vector<uint16_t> words;
  for (;;) {
    Regs r;
    r.setAx(0x0100);
    m.interrupt(0x16, r);
    if (r.zero) return words;
    r.setAx(0x0000);
    m.interrupt(0x16, r);
    words.push_back(r.ax());
  }
}

TEST(BiosKeyboard, ScanCodesBecomeBufferWords) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::vector<uint16_t> words;
  };
  // A word is the scan code in the high byte and the ASCII code in the low one. In the Caps Lock
  // case the first 3A turns the lock on and 1E gives 1E41h, right Shift inverts that to 1E61h, and
  // the second 3A turns the lock off, giving 1E61h again.
  const Case cases[] = {
      {"letters and digits", {"1E", "02", "0B"}, {0x1E61, 0x0231, 0x0B30}},
      {"shift", {"+2A", "1E", "02", "-2A", "1E"}, {0x1E41, 0x0221, 0x1E61}},
      {"caps lock, with shift inverting",
       {"3A", "1E", "+36", "1E", "-36", "3A", "1E"},
       {0x1E41, 0x1E61, 0x1E61}},
      {"ctrl letters", {"+1D", "2E", "1E", "-1D", "+e1D", "2E", "-e1D"}, {0x2E03, 0x1E01, 0x2E03}},
      {"alt letters", {"+38", "2D", "-38"}, {0x2D00}},
      {"control keys", {"1C", "01", "0F", "0E", "39"}, {0x1C0D, 0x011B, 0x0F09, 0x0E08, 0x3920}},
      {"function keys",
       {"3B", "44", "57", "58", "+2A", "3B", "-2A"},
       {0x3B00, 0x4400, 0x8500, 0x8600, 0x5400}},
      {"punctuation",
       {"0C", "33", "34", "35", "27", "+2A", "35", "-2A"},
       {0x0C2D, 0x332C, 0x342E, 0x352F, 0x273B, 0x353F}},
      {"keypad without num lock: cursor keys",
       {"48", "50", "4B", "4D", "47", "4F", "49", "51", "52", "53"},
       {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"keypad with num lock: digits",
       {"45", "48", "50", "52", "53", "4C"},
       {0x4838, 0x5032, 0x5230, 0x532E, 0x4C35}},
      {"grey keys never digits",
       {"45", "e48", "e50", "e4B", "e4D", "e47", "e4F", "e49", "e51", "e52", "e53"},
       {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"grey enter and slash", {"e1C", "e35"}, {0x1C0D, 0x352F}},
      {"releases and lone modifiers store nothing", {"2A", "1D", "38", "e38", "-1E"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m(MachineConfig{});
    play(m, c.keys);
    EXPECT_EQ(drainBuffer(m), c.words);
  }
}

TEST(BiosKeyboard, FakeShiftsAroundGreyKeysAreIgnored) {
  Machine m(MachineConfig{});
  // Raw bytes are sent to get the shift codes in between. E0 2A and E0 AA must leave the shift
  // flags alone, while E0 48 still stores 4800h and its release E0 C8 stores nothing.
  const uint8_t bytes[] = {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA};
  m.keyboardController().sendBytes(bytes, 8);
  runFor(m, 20 * kMillisecond);
  EXPECT_EQ(m.read8(0x417), 0);
  EXPECT_EQ(drainBuffer(m), (std::vector<uint16_t>{0x4800}));
}

TEST(BiosKeyboard, ShiftStatesInTheDataAreaAndThroughInt16) {
  struct Case {
    std::vector<std::string> keys;
    uint8_t flags;
  };
  // Left and right Ctrl share bit 04h here. Insert sets 80h because Num Lock is off, so the key
  // does not count as the digit 0.
  const Case cases[] = {
      {{"+2A"}, 0x02},
      {{"+36"}, 0x01},
      {{"+1D"}, 0x04},
      {{"+e1D"}, 0x04},
      {{"+38"}, 0x08},
      {{"45"}, 0x20},
      {{"3A"}, 0x40},
      {{"46"}, 0x10},
      {{"45", "45"}, 0x00},
      {{"+2A", "-2A"}, 0x00},
      {{"+45", "+45", "+45"}, 0x20},  // repeats toggle once
      {{"52"}, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Machine m(MachineConfig{});
    play(m, c.keys);
    EXPECT_EQ(m.read8(0x417), c.flags);
    Regs r;
    r.setAx(0x0200);
    m.interrupt(0x16, r);
    EXPECT_EQ(r.al(), c.flags);
  }
}

TEST(BiosKeyboard, TypematicRateFromInt16FillsTheBufferWithRepeats) {
  Machine m(MachineConfig{});
  Regs r;
  r.setAx(0x0305);
  r.setBx(0x0000);  // 250 ms, 30 per second
  m.interrupt(0x16, r);
  m.keyboardController().press(0x1E, false);
  runFor(m, 500 * kMillisecond);
  m.keyboardController().release(0x1E, false);
  runFor(m, 10 * kMillisecond);
  // The press stores one word, the first repeat comes at 250 ms and the others about 33 ms apart,
  // up to some 483 ms. That makes eight repeats and nine words, which fit the fifteen the buffer
  // can hold.
  EXPECT_EQ(drainBuffer(m), std::vector<uint16_t>(9, 0x1E61));
}

TEST(BiosKeyboard, ArbitraryBytesKeepTheBufferConsistent) {
  Machine m(MachineConfig{});
  uint32_t x = 12345;
  for (int round = 0; round < 40; ++round) {
    uint8_t bytes[64];
    for (uint8_t& b : bytes) {
      x = x * 1103515245u + 12345u;
      // The generator has a fixed start value, so each run sends the same bytes. They come from
      // bits 16 to 23, as the low bits of such a generator repeat after short periods.
      b = uint8_t(x >> 16);
    }
    m.keyboardController().sendBytes(bytes, 64);
    runFor(m, 100 * kMillisecond);
    uint16_t head = m.read16(0x41A), tail = m.read16(0x41C);
    // Both are offsets from segment 40h and must stay on a word boundary inside the ring from 1Eh
    // up to, but not including, 3Eh.
    for (uint16_t p : {head, tail}) {
      EXPECT_GE(p, 0x1E);
      EXPECT_LT(p, 0x3E);
      EXPECT_EQ(p % 2, 0);
    }
    if (round % 2) drainBuffer(m);  // sometimes full, sometimes read
  }
  EXPECT_TRUE(m.keyboardController().drained());
}

// A key script: presses keys at given times, then has nothing left.
class Script : public Machine::Input {
 public:
  // The keys must be given in time order, because next_ only moves forward and looks at one entry
  // at a time.
  Script(Machine& m, std::vector<std::pair<Time, uint8_t>> keys) : m_(m), keys_(std::move(keys)) {}
  bool exhausted() const override { return next_ >= keys_.size(); }
  Time nextEvent(Time now) const override {
    // A key that is already due is still reported at least one time unit ahead of now, so the
    // answer never lies in the past or present.
    return exhausted() ? kNever : std::max(keys_[next_].first, now + 1);
  }
  void advanceTo(Time t) override {
    while (!exhausted() && keys_[next_].first <= t) {
      m_.keyboardController().press(keys_[next_].second, false);
      m_.keyboardController().release(keys_[next_].second, false);
      ++next_;
    }
  }

 private:
  Machine& m_;
  std::vector<std::pair<Time, uint8_t>> keys_;
  size_t next_ = 0;
};

TEST(BiosKeyboard, WaitingForAKeyGetsTheScriptsKeysThenEndsTheHeadlessRun) {
  Machine m(MachineConfig{});
  Time t0 = m.now();
  Script script(m, {{t0 + 2 * kSecond, 0x1E}, {t0 + 3 * kSecond, 0x30}});
  m.setInput(&script);
  Regs r;
  r.setAx(0x1000);
  m.interrupt(0x16, r);
  EXPECT_EQ(r.ax(), 0x1E61);
  EXPECT_GE(m.now(), t0 + 2 * kSecond);
  r.setAx(0x0000);
  m.interrupt(0x16, r);
  EXPECT_EQ(r.ax(), 0x3062);
  Time last = m.now();
  r.setAx(0x0000);
  try {
    m.interrupt(0x16, r);
    FAIL() << "the wait did not end";
  } catch (const HostQuit& q) {
    EXPECT_EQ(q.status, 3);
    EXPECT_EQ(q.message, "lumenf: the program waits for a key and the key script has no keys left");
  }
  EXPECT_GE(m.now() - last, 10 * kSecond);
  EXPECT_LT(m.now() - last, 10 * kSecond + 100 * kMillisecond);
  // The script is destroyed before the machine, being declared after it, so it is detached first.
  m.setInput(nullptr);
}

TEST(BiosKeyboard, WaitWithoutAnyInputEndsAfterTenSeconds) {
  Machine m(MachineConfig{});
  Time t0 = m.now();
  Regs r;
  // With no input set there are no more keys from the start, so the ten quiet seconds count from
  // about t0.
  EXPECT_THROW(m.interrupt(0x16, r), HostQuit);
  EXPECT_GE(m.now() - t0, 10 * kSecond);
  EXPECT_TRUE(m.interruptsEnabled());
}

TEST(BiosKeyboard, PollingForAKeyLetsTimeJumpToTheNextEvent) {
  Machine m(MachineConfig{});
  Time t0 = m.now();
  Script script(m, {{t0 + 2 * kSecond, 0x39}});
  m.setInput(&script);
  long polls = 0;
  Regs r;
  // A repeated empty peek makes int 16h call idle, which moves time on in larger steps than the
  // polling itself would.
  do {
    r.setAx(0x0100);
    m.interrupt(0x16, r);
    ++polls;
  } while (r.zero);
  EXPECT_EQ(r.ax(), 0x3920);
  // 2 s at a microsecond per poll would be two million polls.
  EXPECT_LT(polls, 200000);
  m.setInput(nullptr);
}

}  // namespace
}  // namespace pc
