/*
 * Translates key names to set-1 codes and back. Letters come from an array, digits and f1-f10 from
 * arithmetic, and the remaining names from a table; keyName goes through the same sources as
 * keyByName, so a name it returns parses back to the same key. The E0 flag is part of a key's
 * identity: up and kp8 share 48h and differ only in it.
 */
#include "host/scan_codes.h"

#include <array>
#include <cctype>
#include <string>

namespace host {
namespace {

// One table row. The name must be lower case, because keyByName lowers its input but not the
// table.
struct NamedKey {
  std::string_view name;
  KeyCode key;
};

// Letters and digits are handled apart; this table holds every other name.
constexpr std::array kNamedKeys{
    NamedKey{"esc", {0x01, false}},      NamedKey{"minus", {0x0C, false}},
    NamedKey{"equals", {0x0D, false}},   NamedKey{"backspace", {0x0E, false}},
    NamedKey{"tab", {0x0F, false}},      NamedKey{"lbracket", {0x1A, false}},
    NamedKey{"rbracket", {0x1B, false}}, NamedKey{"enter", {0x1C, false}},
    NamedKey{"ctrl", {0x1D, false}},     NamedKey{"semicolon", {0x27, false}},
    NamedKey{"quote", {0x28, false}},    NamedKey{"backquote", {0x29, false}},
    NamedKey{"lshift", {0x2A, false}},   NamedKey{"backslash", {0x2B, false}},
    NamedKey{"comma", {0x33, false}},    NamedKey{"period", {0x34, false}},
    NamedKey{"slash", {0x35, false}},    NamedKey{"rshift", {0x36, false}},
    NamedKey{"kpmul", {0x37, false}},    NamedKey{"alt", {0x38, false}},
    NamedKey{"space", {0x39, false}},    NamedKey{"capslock", {0x3A, false}},
    NamedKey{"numlock", {0x45, false}},  NamedKey{"scrolllock", {0x46, false}},
    NamedKey{"kp7", {0x47, false}},      NamedKey{"kp8", {0x48, false}},
    NamedKey{"kp9", {0x49, false}},      NamedKey{"kpminus", {0x4A, false}},
    NamedKey{"kp4", {0x4B, false}},      NamedKey{"kp5", {0x4C, false}},
    NamedKey{"kp6", {0x4D, false}},      NamedKey{"kpplus", {0x4E, false}},
    NamedKey{"kp1", {0x4F, false}},      NamedKey{"kp2", {0x50, false}},
    NamedKey{"kp3", {0x51, false}},      NamedKey{"kp0", {0x52, false}},
    NamedKey{"kpdot", {0x53, false}},    NamedKey{"f11", {0x57, false}},
    NamedKey{"f12", {0x58, false}},      NamedKey{"kpenter", {0x1C, true}},
    NamedKey{"rctrl", {0x1D, true}},     NamedKey{"kpdiv", {0x35, true}},
    NamedKey{"ralt", {0x38, true}},      NamedKey{"home", {0x47, true}},
    NamedKey{"up", {0x48, true}},        NamedKey{"pgup", {0x49, true}},
    NamedKey{"left", {0x4B, true}},      NamedKey{"right", {0x4D, true}},
    NamedKey{"end", {0x4F, true}},       NamedKey{"down", {0x50, true}},
    NamedKey{"pgdn", {0x51, true}},      NamedKey{"ins", {0x52, true}},
    NamedKey{"del", {0x53, true}},
};

// Make codes of the letter keys in alphabetical order.
constexpr std::array<uint8_t, 26> kLetterCodes{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

// Writes out only on success. An empty name passes all the special cases, matches no row and gives
// false.
bool keyByName(std::string_view name, KeyCode& out) {
  std::string lower;
  // std::tolower is undefined for negative values other than EOF, which a plain char above 7Fh can
  // be; hence the cast.
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
    // The array is indexed by distance from 'a': q is entry 16 and gives 10h.
    out = {kLetterCodes[size_t(lower[0] - 'a')], false};
    return true;
  }
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') {
    // 1-9 are 02h-0Ah, 0 follows them at 0Bh.
    out = {uint8_t(lower[0] == '0' ? 0x0B : 0x01 + (lower[0] - '0')), false};
    return true;
  }
  // A lone "f" was already taken as a letter. A name of this length starting with f must be a
  // function key: a non-digit ends the search at once, so a new table name such as "fn" would
  // never be reached.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < lower.size(); ++i) {
      if (lower[i] < '0' || lower[i] > '9') return false;
      n = n * 10 + (lower[i] - '0');
    }
    // Refuses f0, padded forms such as f05, and numbers past 12.
    if (lower[1] == '0' || n < 1 || n > 12) return false;
    // f1-f10 run from 3Bh to 44h without a gap: f10 is 3Ah + 10. The codes of f11 and f12 do not
    // continue that run.
    if (n <= 10) {
      out = {uint8_t(0x3A + n), false};
      return true;
    }
    // f11 and f12 are in the table.
  }
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == lower) {
      out = k.key;
      return true;
    }
  }
  return false;
}

// Compares whole KeyCodes, so a letter's code with the E0 flag set does not yield the letter.
std::string keyName(KeyCode key) {
  for (char c = 'a'; c <= 'z'; ++c)
    if (key == KeyCode{kLetterCodes[size_t(c - 'a')], false}) return std::string(1, c);
  // Scratch for the digits, which go through keyByName so that the placing of 0 after 9 is worked
  // out in one spot.
  KeyCode k;
  for (char c = '0'; c <= '9'; ++c)
    if (keyByName(std::string(1, c), k) && k == key) return std::string(1, c);
  for (int n = 1; n <= 10; ++n)
    if (key == KeyCode{uint8_t(0x3A + n), false}) return "f" + std::to_string(n);
  for (const NamedKey& named : kNamedKeys)
    if (named.key == key) return std::string(named.name);
  return {};
}

}  // namespace host
