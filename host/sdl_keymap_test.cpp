/*
 * Checks the whole way from SDL position to scan code, through both the name mapping and
 * keyByName. A table of samples covers the computed ranges and the looked-up keys, and two
 * positions without a PC key must be refused.
 */
#include "host/sdl_keymap.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(SdlKeymap, HostKeysBecomeSetOneCodes) {
  struct Case {
    SDL_Scancode scancode;
    uint8_t code;
    bool extended;
  };
  // Several rows come in pairs with one code and a different E0 flag, such as Enter and keypad
  // Enter at 1Ch, or keypad 8 and Up at 48h. The ends of the digit row and F10 against F11 catch
  // slips in the arithmetic.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, false},
      {SDL_SCANCODE_1, 0x02, false},
      {SDL_SCANCODE_9, 0x0A, false},
      {SDL_SCANCODE_0, 0x0B, false},
      {SDL_SCANCODE_Q, 0x10, false},
      {SDL_SCANCODE_A, 0x1E, false},
      {SDL_SCANCODE_Z, 0x2C, false},
      {SDL_SCANCODE_RETURN, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {SDL_SCANCODE_SPACE, 0x39, false},
      {SDL_SCANCODE_LCTRL, 0x1D, false},
      {SDL_SCANCODE_RCTRL, 0x1D, true},
      {SDL_SCANCODE_LALT, 0x38, false},
      {SDL_SCANCODE_RALT, 0x38, true},
      {SDL_SCANCODE_F1, 0x3B, false},
      {SDL_SCANCODE_F10, 0x44, false},
      {SDL_SCANCODE_F11, 0x57, false},
      {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_LEFT, 0x4B, true},
      {SDL_SCANCODE_PAGEDOWN, 0x51, true},
      {SDL_SCANCODE_DELETE, 0x53, true},
      {SDL_SCANCODE_KP_8, 0x48, false},
      {SDL_SCANCODE_KP_PERIOD, 0x53, false},
      {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
  };
  for (const Case& c : cases) {
    // Names the key in a failure message, since the loop's checks all share the same lines.
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    KeyCode key;
    // Stops the test here on failure, as key would hold only its defaults.
    ASSERT_TRUE(pcKeyForScancode(c.scancode, key));
    EXPECT_EQ(key.code, c.code);
    EXPECT_EQ(key.extended, c.extended);
  }
  KeyCode none;
  // F13 lies outside the F1-F12 range and has no row in the table.
  EXPECT_FALSE(pcKeyForScancode(SDL_SCANCODE_F13, none));
  EXPECT_FALSE(pcKeyForScancode(SDL_SCANCODE_UNKNOWN, none));
}

}  // namespace
}  // namespace host
