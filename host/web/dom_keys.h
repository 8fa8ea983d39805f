// The browser keyboard to PC scan codes: KeyboardEvent.code (the physical
// key position, independent of the layout) mapped to the key names of
// --keys, and so to the same set-1 codes as the window and the key script.
#pragma once

#include <string_view>

#include "host/scan_codes.h"

namespace host::web {

// The --keys name of a KeyboardEvent.code ("KeyA" -> "a", "ArrowUp" ->
// "up", "Numpad8" -> "kp8"); empty for keys the PC keyboard does not have.
std::string_view keyNameForDomCode(std::string_view code);
// False for keys the PC keyboard does not have.
bool pcKeyForDomCode(std::string_view code, KeyCode& out);

}  // namespace host::web
