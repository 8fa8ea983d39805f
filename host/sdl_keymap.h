// The host keyboard to PC scan codes: SDL's physical key positions mapped to
// set-1 make codes, with E0 for the grey keys, keypad Enter and Divide, and
// the right Ctrl and Alt.
#pragma once

#include <SDL2/SDL_scancode.h>

#include "host/scan_codes.h"

namespace host {

// False for keys the PC keyboard does not have.
bool pcKeyForScancode(SDL_Scancode scancode, KeyCode& out);

}  // namespace host
