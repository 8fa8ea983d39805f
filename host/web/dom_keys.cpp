/*
 * Turns a browser key code into a key name, and that name into a PC key code through the shared
 * name lookup. Regular families of codes are recognised by prefix, exact length and range, and
 * index small name arrays; whatever they don't claim goes to a linear search of one table. An
 * empty name stands for "no such key" all the way through.
 */
#include "host/web/dom_keys.h"

#include <array>
#include <string>

namespace host::web {
namespace {

// Both views point at string literals, so a name handed out stays valid for the whole run. Codes
// are compared exactly, case included.
struct DomKey {
  std::string_view code;
  std::string_view name;
};

// Letters ("KeyA"), digits ("Digit1"), keypad digits ("Numpad1") and
// function keys ("F1") are handled apart; this table holds the rest.
constexpr std::array kDomKeys{
    DomKey{"Escape", "esc"},
    DomKey{"Enter", "enter"},
    DomKey{"Space", "space"},
    DomKey{"Tab", "tab"},
    DomKey{"Backspace", "backspace"},
    DomKey{"ArrowUp", "up"},
    DomKey{"ArrowDown", "down"},
    DomKey{"ArrowLeft", "left"},
    DomKey{"ArrowRight", "right"},
    DomKey{"PageUp", "pgup"},
    DomKey{"PageDown", "pgdn"},
    DomKey{"Home", "home"},
    DomKey{"End", "end"},
    DomKey{"Insert", "ins"},
    DomKey{"Delete", "del"},
    DomKey{"NumpadAdd", "kpplus"},
    DomKey{"NumpadSubtract", "kpminus"},
    DomKey{"NumpadEnter", "kpenter"},
    DomKey{"NumpadMultiply", "kpmul"},
    DomKey{"NumpadDivide", "kpdiv"},
    DomKey{"NumpadDecimal", "kpdot"},
    DomKey{"ShiftLeft", "lshift"},
    DomKey{"ShiftRight", "rshift"},
    DomKey{"ControlLeft", "ctrl"},
    DomKey{"ControlRight", "rctrl"},
    DomKey{"AltLeft", "alt"},
    DomKey{"AltRight", "ralt"},
    DomKey{"NumLock", "numlock"},
    DomKey{"CapsLock", "capslock"},
    DomKey{"ScrollLock", "scrolllock"},
    DomKey{"Minus", "minus"},
    DomKey{"Equal", "equals"},
    DomKey{"BracketLeft", "lbracket"},
    DomKey{"BracketRight", "rbracket"},
    DomKey{"Semicolon", "semicolon"},
    DomKey{"Quote", "quote"},
    DomKey{"Backquote", "backquote"},
    DomKey{"Backslash", "backslash"},
    DomKey{"Comma", "comma"},
    DomKey{"Period", "period"},
    DomKey{"Slash", "slash"},
};

// Indexed by distance from 'A'. The names are spelled out because the result is a view and needs
// lasting storage; a lower-case copy made in the function would be gone on return.
constexpr std::array<std::string_view, 26> kLetters{"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                    "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                    "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::array<std::string_view, 10> kDigits{"0", "1", "2", "3", "4",
                                                   "5", "6", "7", "8", "9"};
constexpr std::array<std::string_view, 10> kPadDigits{"kp0", "kp1", "kp2", "kp3", "kp4",
                                                      "kp5", "kp6", "kp7", "kp8", "kp9"};
// Index 0 is "f1", so the lookup subtracts one from the key's number.
constexpr std::array<std::string_view, 12> kFunctionKeys{"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                         "f7", "f8", "f9", "f10", "f11", "f12"};

// substr cuts the count to the string's length, so a code shorter than the prefix just compares
// unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string_view keyNameForDomCode(std::string_view code) {
  // The length is checked before code[3] is read, which keeps the index in range. "KeyK" gives 'K'
  // - 'A' = 10, "k".
  if (startsWith(code, "Key") && code.size() == 4 && code[3] >= 'A' && code[3] <= 'Z')
    return kLetters[size_t(code[3] - 'A')];
  if (startsWith(code, "Digit") && code.size() == 6 && code[5] >= '0' && code[5] <= '9')
    return kDigits[size_t(code[5] - '0')];
  // Exactly one character after the prefix: "Numpad8" ends here, while "NumpadAdd" falls through
  // to the table.
  if (startsWith(code, "Numpad") && code.size() == 7 && code[6] >= '0' && code[6] <= '9')
    return kPadDigits[size_t(code[6] - '0')];
  // One or two digits without a leading zero. "F10" gives 1 * 10 + 0 = 10 and "f10"; "F13" passes
  // the digit tests but is turned away by the range check below.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = code[1] - '0';
    if (code.size() == 3) {
      if (code[2] < '0' || code[2] > '9') return {};
      n = n * 10 + (code[2] - '0');
    }
    if (n >= 1 && n <= 12) return kFunctionKeys[size_t(n - 1)];
    return {};
  }
  for (const DomKey& k : kDomKeys)
    if (k.code == code) return k.name;
  // Also the answer for an empty code, which matches no prefix and no table entry.
  return {};
}

bool pcKeyForDomCode(std::string_view code, KeyCode& out) {
  std::string_view name = keyNameForDomCode(code);
  // An unknown code stops at the empty name, and `out` is then left untouched. A caller must look
  // at the result before using it.
  return !name.empty() && keyByName(name, out);
}

}  // namespace host::web
