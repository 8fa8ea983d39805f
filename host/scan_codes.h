// Set-1 scan codes of the PC keyboard keys by name, shared by the key script
// and the window's keyboard mapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct KeyCode {
  uint8_t code = 0;       // set-1 make code (bit 7 clear)
  bool extended = false;  // sent with the E0 prefix
  friend bool operator==(KeyCode, KeyCode) = default;
};

// Key names of scripts (lower case; upper case is accepted too):
//   esc enter space tab backspace up down left right pgup pgdn home end
//   ins del a-z 0-9 kp0-kp9 kpplus kpminus kpenter kpmul kpdiv kpdot
//   f1-f12 lshift rshift ctrl alt rctrl ralt numlock capslock scrolllock
//   minus equals lbracket rbracket semicolon quote backquote backslash
//   comma period slash
// The grey cursor block (arrows, home, end, pgup, pgdn, ins, del), kpenter,
// kpdiv, rctrl and ralt are the E0-prefixed keys; kp0-kp9 and kpdot are the
// keypad's own codes without prefix.
bool keyByName(std::string_view name, KeyCode& out);
// The script name of a key (the first of its names above); empty for a key
// that has none.
std::string keyName(KeyCode key);

}  // namespace host
