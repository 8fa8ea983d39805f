// The keyboard controller: scan code bytes one at a time with IRQ1 each,
// E0 prefixes, break codes, typematic repeats while a key is held.
#include "pc/keyboard_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {
namespace {

// Replaces the BIOS keyboard handler by one that records every byte.
struct Recorder {
  explicit Recorder(Machine& m) : m(m) {
    m.setVector(9, m.registerEntry(
                       [this](Regs&) {
                         bytes.push_back(this->m.inb(0x60));
                         this->m.outb(0x20, 0x20);
                       },
                       "record"));
  }
  void runFor(Time dt) {
    Time end = m.now() + dt;
    while (m.now() < end) m.idle();
  }
  Machine& m;
  std::vector<uint8_t> bytes;
};

TEST(KeyboardController, ExtendedKeysSendE0BeforeMakeAndBreak) {
  Machine m(MachineConfig{});
  Recorder r(m);
  KeyboardController& k = m.keyboardController();
  k.press(0x48, true);  // grey Up
  k.release(0x48, true);
  k.press(0x1E, false);  // A
  k.release(0x1E, false);
  EXPECT_FALSE(k.drained());
  r.runFor(20 * kMillisecond);
  EXPECT_TRUE(k.drained());
  EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E}));
}

TEST(KeyboardController, OneByteAtATimeThroughTheOutputBuffer) {
  Machine m(MachineConfig{});
  m.outb(0x21, 0xFF);  // nobody takes the bytes: the program reads the ports
  KeyboardController& k = m.keyboardController();
  const uint8_t bytes[] = {0x11, 0x22};
  k.sendBytes(bytes, 2);
  m.poll();
  EXPECT_EQ(m.inb(0x64) & 1, 1);
  EXPECT_EQ(m.inb(0x60), 0x11);
  EXPECT_EQ(m.inb(0x64) & 1, 0);  // the next byte follows about 1 ms later
  EXPECT_EQ(m.inb(0x60), 0x11);   // an empty buffer shows the last byte
  m.spend(2 * kMillisecond);
  EXPECT_EQ(m.inb(0x64) & 1, 1);
  EXPECT_EQ(m.inb(0x60), 0x22);
  EXPECT_TRUE(k.drained());
  EXPECT_EQ(m.pic().requests() & 2, 2);  // each byte raised IRQ1
}

TEST(KeyboardController, HeldKeyRepeatsItsMakeCodeAtTheTypematicRate) {
  struct Case {
    int delayMs, perTenSeconds;
    Time hold;
    int makes;  // the press and its repeats
  };
  // 500 ms then every 91.7 ms: repeats at 500, 592, 683, 775, 867, 959 ms.
  for (Case c : {Case{500, 109, kSecond, 7}, Case{250, 300, 500 * kMillisecond, 9},
                 Case{500, 109, 400 * kMillisecond, 1}}) {
    SCOPED_TRACE(c.delayMs);
    Machine m(MachineConfig{});
    Recorder r(m);
    KeyboardController& k = m.keyboardController();
    k.setTypematic(c.delayMs, c.perTenSeconds);
    k.press(0x4B, true);  // grey Left
    r.runFor(c.hold);
    k.release(0x4B, true);
    r.runFor(100 * kMillisecond);
    std::vector<uint8_t> expect;
    for (int i = 0; i < c.makes; ++i) expect.insert(expect.end(), {0xE0, 0x4B});
    expect.insert(expect.end(), {0xE0, 0xCB});
    EXPECT_EQ(r.bytes, expect);
  }
}

TEST(KeyboardController, KeyboardAnswersCommandsWithAck) {
  Machine m(MachineConfig{});
  Recorder r(m);
  m.outb(0x60, 0xF3);  // set typematic: 1000 ms, 2 per second
  m.outb(0x60, 0x7F);
  r.runFor(5 * kMillisecond);
  EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xFA, 0xFA}));
  r.bytes.clear();
  m.keyboardController().press(0x39, false);
  r.runFor(1400 * kMillisecond);  // first repeat at 1000 ms, next at 1500
  EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0x39, 0x39}));
}

}  // namespace
}  // namespace pc
