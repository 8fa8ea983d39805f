/*
 * Turns an SDL key position into a PC scan code by way of the key's script name. Letters, digits
 * and function keys have their names computed from their place in SDL's numbering; other keys are
 * looked up in a table. Every name then goes through keyByName, so no scan code is written here
 * and a changed code there reaches the window's keyboard too.
 */
#include "host/sdl_keymap.h"

#include <string>

namespace host {
namespace {

// Ties one SDL position to a key name. The name must be one keyByName accepts, or the key is
// reported as absent.
struct Mapping {
  SDL_Scancode scancode;
  const char* name;  // the key script name of the PC key
};

// Every PC key is named once in scan_codes; this maps SDL's positions onto
// those names so both use the same codes.
constexpr Mapping kMappings[] = {
    {SDL_SCANCODE_ESCAPE, "esc"},
    {SDL_SCANCODE_MINUS, "minus"},
    {SDL_SCANCODE_EQUALS, "equals"},
    {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},
    {SDL_SCANCODE_LEFTBRACKET, "lbracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "rbracket"},
    {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_LCTRL, "ctrl"},
    {SDL_SCANCODE_SEMICOLON, "semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "quote"},
    {SDL_SCANCODE_GRAVE, "backquote"},
    {SDL_SCANCODE_LSHIFT, "lshift"},
    {SDL_SCANCODE_BACKSLASH, "backslash"},
    {SDL_SCANCODE_NONUSBACKSLASH, "backslash"},
    {SDL_SCANCODE_COMMA, "comma"},
    {SDL_SCANCODE_PERIOD, "period"},
    {SDL_SCANCODE_SLASH, "slash"},
    {SDL_SCANCODE_RSHIFT, "rshift"},
    {SDL_SCANCODE_KP_MULTIPLY, "kpmul"},
    {SDL_SCANCODE_LALT, "alt"},
    {SDL_SCANCODE_SPACE, "space"},
    {SDL_SCANCODE_CAPSLOCK, "capslock"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"},
    {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
    {SDL_SCANCODE_KP_7, "kp7"},
    {SDL_SCANCODE_KP_8, "kp8"},
    {SDL_SCANCODE_KP_9, "kp9"},
    {SDL_SCANCODE_KP_MINUS, "kpminus"},
    {SDL_SCANCODE_KP_4, "kp4"},
    {SDL_SCANCODE_KP_5, "kp5"},
    {SDL_SCANCODE_KP_6, "kp6"},
    {SDL_SCANCODE_KP_PLUS, "kpplus"},
    {SDL_SCANCODE_KP_1, "kp1"},
    {SDL_SCANCODE_KP_2, "kp2"},
    {SDL_SCANCODE_KP_3, "kp3"},
    {SDL_SCANCODE_KP_0, "kp0"},
    {SDL_SCANCODE_KP_PERIOD, "kpdot"},
    {SDL_SCANCODE_KP_ENTER, "kpenter"},
    {SDL_SCANCODE_RCTRL, "rctrl"},
    {SDL_SCANCODE_KP_DIVIDE, "kpdiv"},
    {SDL_SCANCODE_RALT, "ralt"},
    {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_UP, "up"},
    {SDL_SCANCODE_PAGEUP, "pgup"},
    {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_PAGEDOWN, "pgdn"},
    {SDL_SCANCODE_INSERT, "ins"},
    {SDL_SCANCODE_DELETE, "del"},
};

}  // namespace

// The three range tests rely on SDL numbering A-Z, 1-0 and F1-F12 without gaps. When no name is
// found, out keeps its old value.
bool pcKeyForScancode(SDL_Scancode scancode, KeyCode& out) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // The second element ends the string, since keyByName takes its length from the terminator.
    // SDL's Q is 16 past A, giving "q" and so 10h.
    char name[2] = {char('a' + (scancode - SDL_SCANCODE_A)), 0};
    return keyByName(name, out);
  }
  // SDL_SCANCODE_0 is the upper end of this range, not the lower, and needs its own case: counting
  // on from '1' would give ':' instead of '0'.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // SDL orders 1..9, 0 like the keyboard row.
    char name[2] = {scancode == SDL_SCANCODE_0 ? '0' : char('1' + (scancode - SDL_SCANCODE_1)), 0};
    return keyByName(name, out);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    // F1 has offset 0, hence the added 1; F11 becomes "f11", which keyByName finds in its table.
    std::string name = "f" + std::to_string(1 + (scancode - SDL_SCANCODE_F1));
    return keyByName(name, out);
  }
  // Two positions may share a name: both backslash keys give 2Bh, so the PC side cannot tell them
  // apart. The reverse does not work, as only the first row for a position is used.
  for (const Mapping& m : kMappings) {
    if (m.scancode == scancode) return keyByName(m.name, out);
  }
  return false;
}

}  // namespace host
