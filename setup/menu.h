// The setup's menu engine: up to 20 items in the 13-row menu box, moved
// through with the cursor keys (or the keypad digits with NumLock on),
// skipping disabled items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

constexpr uint16_t kNoChoice = 0xFFFF;  // Esc, "Accept previous selection"
constexpr size_t kMaxMenuItems = 20;
constexpr size_t kMaxItemText = 60;

struct MenuItem {
  std::string text;  // code page 437
  uint16_t value = 0;
};

struct Menu {
  std::vector<MenuItem> items;
  std::vector<bool> enabled;
  int count() const { return int(items.size()); }
};

void clearMenu(Menu& menu);
// Ignored once the menu holds 20 items; texts are kept to 60 characters.
void addItem(Menu& menu, const MenuItem& item, bool enabled);

enum class MenuKey { None, Up, Down, Home, End, PageUp, PageDown, Choose, Escape };

// The BIOS key (character, scan code) as the menu reads it: cursor keys
// arrive with character 0, everything else by its character.
MenuKey menuKey(uint8_t character, uint8_t scanCode);

// The item number (1-based) a menu starts on: the last item whose value is
// `initialValue`, else 1.
int initialSelection(const Menu& menu, uint16_t initialValue);
// The selection after a movement key: wraps at both ends, then moves past
// disabled items (backwards after Up, PgUp, End; forwards after Down, PgDn,
// Home). Other keys leave it as it is.
int moveSelection(const Menu& menu, int selection, MenuKey key);

}  // namespace setup
