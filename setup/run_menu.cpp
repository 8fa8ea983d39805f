/*
 * Redraws the whole menu before each key, until an item is chosen or Esc is pressed.
 */
#include "setup/setup_state.h"

namespace setup {

uint16_t runMenu(SetupState& s, uint16_t initialValue) {
  Menu& menu = s.menu;
  int selection = initialSelection(menu, initialValue);
  for (;;) {
    for (int i = 0; i < menu.count(); ++i) {
      const uint8_t attribute = i + 1 == selection ? 0x1F : menu.enabled[i] ? 0x02 : 0x08;
      s.screen.drawItem(menu.items[i].text, attribute, i + 1);
    }
    const Key key = s.screen.readKey();
    const MenuKey action = menuKey(key.character, key.scanCode);
    if (action == MenuKey::Choose) {
      // Selections count from 1 and items from 0; an empty menu gives kNoChoice instead of being
      // indexed.
      return menu.count() ? menu.items[selection - 1].value : kNoChoice;
    }
    if (action == MenuKey::Escape) return kNoChoice;
    selection = moveSelection(menu, selection, action);
  }
}

}  // namespace setup
