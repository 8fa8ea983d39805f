#include "host/web/dom_keys.h"

#include <gtest/gtest.h>

namespace host::web {
namespace {

struct DomCase {
  const char* code;
  const char* name;  // the --keys name, "" for no PC key
};

// Every family of KeyboardEvent.code the page sends: the table entries,
// letters, digits, keypad digits, function keys, and codes without a PC key.
TEST(DomKeys, CodesMapToTheNamesOfKeyScripts) {
  const DomCase cases[] = {
      {"KeyA", "a"},
      {"KeyZ", "z"},
      {"Digit0", "0"},
      {"Digit9", "9"},
      {"Numpad0", "kp0"},
      {"Numpad8", "kp8"},
      {"F1", "f1"},
      {"F10", "f10"},
      {"F12", "f12"},
      {"Escape", "esc"},
      {"Enter", "enter"},
      {"NumpadEnter", "kpenter"},
      {"ArrowUp", "up"},
      {"ArrowDown", "down"},
      {"PageUp", "pgup"},
      {"PageDown", "pgdn"},
      {"Home", "home"},
      {"End", "end"},
      {"Space", "space"},
      {"ControlRight", "rctrl"},
      {"AltRight", "ralt"},
      {"Backquote", "backquote"},
      {"NumpadDivide", "kpdiv"},
      {"F13", ""},
      {"F0", ""},
      {"Keya", ""},
      {"KeyAB", ""},
      {"MetaLeft", ""},
      {"", ""},
      {"Digit", ""},
      {"NumpadX", ""},
      {"F1x", ""},
  };
  for (const DomCase& c : cases)
    EXPECT_EQ(keyNameForDomCode(c.code), c.name) << "code \"" << c.code << "\"";
}

// The mapped name must give the same scan code as the key script, with E0
// exactly for the grey keys.
TEST(DomKeys, ScanCodesAreThoseOfTheKeyScript) {
  struct {
    const char* code;
    KeyCode key;
  } cases[] = {
      {"Escape", {0x01, false}}, {"KeyA", {0x1E, false}},    {"Digit1", {0x02, false}},
      {"Digit0", {0x0B, false}}, {"ArrowUp", {0x48, true}},  {"Numpad8", {0x48, false}},
      {"Home", {0x47, true}},    {"Numpad7", {0x47, false}}, {"NumpadEnter", {0x1C, true}},
      {"Enter", {0x1C, false}},  {"F11", {0x57, false}},     {"Space", {0x39, false}},
  };
  for (const auto& c : cases) {
    KeyCode key;
    ASSERT_TRUE(pcKeyForDomCode(c.code, key)) << c.code;
    EXPECT_EQ(key, c.key) << c.code;
  }
  KeyCode untouched{0x77, true};
  EXPECT_FALSE(pcKeyForDomCode("MetaLeft", untouched));
  EXPECT_EQ(untouched, (KeyCode{0x77, true}));
}

}  // namespace
}  // namespace host::web
