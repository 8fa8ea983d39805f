/*
 * Feeds scan codes through the emulated keyboard controller and checks what the installed handler
 * makes of them. Bytes are queued first, and time must then be spent on the machine before the
 * interrupts arrive and the table, count and stop key can be read. The last test removes the
 * handler and reads the key through the BIOS instead.
 */
#include "runtime/keyboard.h"

#include <gtest/gtest.h>

#include "pc/bios/bios.h"
#include "pc/keyboard_controller.h"
#include "runtime/machine_fixture_testing.h"

namespace runtime {
namespace {

using testing::MachineFixture;

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() : m(*f.machine), keyboard(m, stopKey) { keyboard.installKeyboard(); }
  // Lets the keyboard controller deliver for `ms` milliseconds.
  void run(int ms) {
    for (int i = 0; i < ms; ++i) m.spend(pc::kMillisecond);
  }
  MachineFixture f;
  pc::Machine& m;
  uint8_t stopKey = 0;
  // Declared last, so it is destroyed first: it refers to the machine and to stopKey, and its
  // destructor still uses the machine.
  Keyboard keyboard;
};

TEST_F(KeyboardTest, HeldEscIsOnePressDespiteTypematicRepeats) {
  m.keyboardController().press(0x01, false);
  run(20);
  EXPECT_EQ(stopKey, kStopEsc);
  EXPECT_EQ(keyboard.keysHeld, 1);
  stopKey = 0;  // the program clears it; the repeats must not set it again
  run(2000);    // 500 ms delay, then about ten repeats a second
  EXPECT_EQ(stopKey, 0);
  EXPECT_EQ(keyboard.keysHeld, 1);
  m.keyboardController().release(0x01, false);
  run(20);
  EXPECT_EQ(keyboard.keysHeld, 0);
  EXPECT_EQ(keyboard.keyDown[0x01], 0);
  EXPECT_TRUE(m.bios().keyBufferEmpty());  // nothing reached the BIOS
}

TEST_F(KeyboardTest, ScanCodesLandAtTheirIndexAndOnlyEscAndSpaceStop) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int index;
    uint8_t stop;
  };
  const Case cases[] = {
      {"Space", {0x39}, 0x39, kStopSpace},
      {"letter A", {0x1E}, 0x1E, 0},
      {"cursor up with E0 prefix", {0xE0, 0x48}, 0xC8, 0},
      {"E0 then 01 is not ESC", {0xE0, 0x01}, 0x81, 0},
      {"E0 then 39 is not Space", {0xE0, 0x39}, 0xB9, 0},
  };
  for (const Case& c : cases) {
    stopKey = 0;
    m.keyboardController().sendBytes(c.bytes.data(), int(c.bytes.size()));
    run(10);
    EXPECT_EQ(keyboard.keyDown[c.index], 1) << c.what;
    EXPECT_EQ(stopKey, c.stop) << c.what;
    // The release repeats the same bytes with bit 7 set in the last one only, so a prefix is sent
    // again: E0h 48h becomes E0h C8h.
    std::vector<uint8_t> up = c.bytes;
    up.back() |= 0x80;
    m.keyboardController().sendBytes(up.data(), int(up.size()));
    run(10);
    EXPECT_EQ(keyboard.keyDown[c.index], 0) << c.what;
    // A count back at zero also shows that no case leaves a key held for the next one.
    EXPECT_EQ(keyboard.keysHeld, 0) << c.what;
  }
}

TEST_F(KeyboardTest, AfterRemovalTheBiosKeyboardWorksAgain) {
  keyboard.removeKeyboard();
  m.keyboardController().press(0x1E, false);  // 'a'
  m.keyboardController().release(0x1E, false);
  run(20);
  EXPECT_EQ(stopKey, 0);
  EXPECT_EQ(keyboard.keyDown[0x1E], 0);
  // Interrupt 16h with AH = 0 takes a key from the BIOS buffer, character in AL and scan code in
  // AH.
  pc::Regs regs;
  regs.setAh(0x00);
  m.interrupt(0x16, regs);
  EXPECT_EQ(regs.al(), 'a');
  EXPECT_EQ(regs.ah(), 0x1E);
}

}  // namespace
}  // namespace runtime
