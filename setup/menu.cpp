/*
 * Holds the rules of a menu without drawing anything: filling it, turning a BIOS key into a menu
 * key, and finding the item a key leads to. Item numbers count from 1 while the two vectors count
 * from 0, hence the `selection - 1` and `i + 1`. The vectors must stay equally long, because an
 * item and its enabled flag share an index.
 */
#include "setup/menu.h"

namespace setup {

void clearMenu(Menu& menu) {
  menu.items.clear();
  menu.enabled.clear();
}

void addItem(Menu& menu, const MenuItem& item, bool enabled) {
  if (menu.items.size() >= kMaxMenuItems) return;
  menu.items.push_back({item.text.substr(0, kMaxItemText), item.value});
  menu.enabled.push_back(enabled);
}

MenuKey menuKey(uint8_t character, uint8_t scanCode) {
  if (character == 0) {
    switch (scanCode) {
      case 0x48:
        return MenuKey::Up;
      case 0x50:
        return MenuKey::Down;
      case 0x47:
        return MenuKey::Home;
      case 0x4F:
        return MenuKey::End;
      case 0x49:
        return MenuKey::PageUp;
      case 0x51:
        return MenuKey::PageDown;
      default:
        return MenuKey::None;
    }
  }
  switch (character) {
    case '8':
      return MenuKey::Up;
    case '2':
      return MenuKey::Down;
    case '7':
      return MenuKey::Home;
    case '1':
      return MenuKey::End;
    case '9':
      return MenuKey::PageUp;
    case '3':
      return MenuKey::PageDown;
    case 0x0D:
    case 0x0A:
    case ' ':
      return MenuKey::Choose;
    case 0x1B:
      return MenuKey::Escape;
    default:
      return MenuKey::None;
  }
}

int initialSelection(const Menu& menu, uint16_t initialValue) {
  int selection = 1;
  for (int i = 0; i < menu.count(); ++i) {
    // The loop runs on after a match, so the last one wins; the enabled flag is not looked at.
    if (menu.items[i].value == initialValue) selection = i + 1;
  }
  return selection;
}

int moveSelection(const Menu& menu, int selection, MenuKey key) {
  const int count = menu.count();
  if (count == 0) return 1;
  // The direction in which disabled items are passed once the key has made its own move.
  int step = 0;
  switch (key) {
    case MenuKey::Up:
      selection -= 1;
      step = -1;
      break;
    case MenuKey::Down:
      selection += 1;
      step = 1;
      break;
    case MenuKey::Home:
      selection = 1;
      step = 1;
      break;
    case MenuKey::End:
      selection = count;
      step = -1;
      break;
    case MenuKey::PageUp:
      // A page is five items and stops at the end instead of wrapping: 6 and 5 both lead to 1.
      selection = selection > 5 ? selection - 5 : 1;
      step = -1;
      break;
    case MenuKey::PageDown:
      selection = selection <= count - 5 ? selection + 5 : count;
      step = 1;
      break;
    default:
      return selection;
  }
  // Wrapping comes before the search because `enabled` is indexed with the result.
  if (selection > count) selection = 1;
  if (selection < 1) selection = count;
  // A menu with every item disabled keeps the selection where it landed
  // instead of searching for ever.
  for (int tries = 0; tries < count && !menu.enabled[selection - 1]; ++tries) {
    selection += step;
    if (selection > count) selection = 1;
    if (selection < 1) selection = count;
  }
  return selection;
}

}  // namespace setup
