// A deterministic machine in mode 13h with a stand-in player whose tick
// counter the tests set, and helpers to read the screen and the DAC.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "pc/keyboard_controller.h"
#include "pc/vga/vga.h"
#include "runtime/fake_player_testing.h"
#include "runtime/machine_fixture_testing.h"
#include "runtime/player_block.h"

namespace credits::testing {

class CreditsFixture : public ::testing::Test {
 protected:
  CreditsFixture() { machine().vga().setMode(0x13); }
  pc::Machine& machine() { return *fixture_.machine; }
  uint8_t pixel(int x, int y) { return machine().read8(0xA0000 + uint32_t(y * 320 + x)); }
  std::array<uint8_t, 768> dac() {
    std::array<uint8_t, 768> d{};
    machine().vga().dac(d.data());
    return d;
  }
  void withPlayer() { player_ = std::make_unique<runtime::testing::FakePlayer>(machine()); }
  runtime::testing::FakePlayer& player() { return *player_; }
  void setTicks(uint32_t t) { machine().write32(player_->block() + runtime::kBlockTicks, t); }
  // A key pressed and released through the keyboard controller and taken
  // into the BIOS buffer by its interrupt handler.
  void pressKey(uint8_t scanCode);

  runtime::testing::MachineFixture fixture_;
  std::unique_ptr<runtime::testing::FakePlayer> player_;
};

inline void CreditsFixture::pressKey(uint8_t scanCode) {
  machine().keyboardController().press(scanCode, false);
  machine().keyboardController().release(scanCode, false);
  for (int i = 0; i < 200; ++i) machine().spend(100 * pc::kMicrosecond);
}

}  // namespace credits::testing
