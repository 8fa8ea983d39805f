// The menu engine's keys and movement: wrapping, page steps, the skipping of
// disabled items, and keypad digits that act only as characters.
#include "setup/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/sound_menus.h"

namespace setup {
namespace {

// Items are numbered from 1 and item i has the value i * 10, so number and value can't be
// confused. Numbers in `disabled` are item numbers. addItem drops whatever goes past its limit.
Menu makeMenu(int count, std::initializer_list<int> disabled = {}) {
  Menu menu;
  for (int i = 1; i <= count; ++i) {
    bool enabled = true;
    for (int d : disabled) enabled = enabled && d != i;
    addItem(menu, {"item " + std::to_string(i), uint16_t(i * 10)}, enabled);
  }
  return menu;
}

// The table pairs both BIOS fields, since the scan code counts only when the character is 0. 'H'
// is 48h, the scan code of the up key, and must still give None.
TEST(MenuKeys, CursorKeysByScanCodeDigitsAndControlsByCharacter) {
  const struct {
    uint8_t ch, scan;
    MenuKey key;
  } cases[] = {
      {0, 0x48, MenuKey::Up},
      {0, 0x50, MenuKey::Down},
      {0, 0x47, MenuKey::Home},
      {0, 0x4F, MenuKey::End},
      {0, 0x49, MenuKey::PageUp},
      {0, 0x51, MenuKey::PageDown},
      // Keypad with NumLock on: the digit counts, whatever the scan code.
      {'8', 0x48, MenuKey::Up},
      {'2', 0x50, MenuKey::Down},
      {'7', 0x47, MenuKey::Home},
      {'1', 0x4F, MenuKey::End},
      {'9', 0x49, MenuKey::PageUp},
      {'3', 0x51, MenuKey::PageDown},
      // The top-row digits are the same characters.
      {'8', 0x09, MenuKey::Up},
      {'2', 0x03, MenuKey::Down},
      {0x0D, 0x1C, MenuKey::Choose},
      {0x0A, 0x1C, MenuKey::Choose},
      {' ', 0x39, MenuKey::Choose},
      {0x1B, 0x01, MenuKey::Escape},
      // Characters whose codes equal cursor scan codes are not cursor keys.
      {'H', 0x23, MenuKey::None},
      {'P', 0x19, MenuKey::None},
      {'5', 0x4C, MenuKey::None},
      {0, 0x4C, MenuKey::None},
      {0, 0x38, MenuKey::None},
      {'0', 0x52, MenuKey::None},
  };
  for (const auto& c : cases) {
    // The casts make a failure print numbers; a uint8_t would be streamed as a raw character.
    EXPECT_EQ(menuKey(c.ch, c.scan), c.key) << int(c.ch) << "/" << int(c.scan);
  }
}

// Each row is one call of moveSelection. Up from 1 with 9 and 10 disabled goes to 0, wraps to 10
// and steps back to 8. PgUp from 3 lands on 1; with that disabled, the backward search wraps to
// 13.
TEST(MenuMovement, WrapsPagesAndSkipsDisabled) {
  const struct {
    const char* what;
    Menu menu;
    // `from` and `to` count items from 1.
    int from;
    MenuKey key;
    int to;
  } cases[] = {
      {"up from 1 wraps", makeMenu(10), 1, MenuKey::Up, 10},
      {"down from last wraps", makeMenu(10), 10, MenuKey::Down, 1},
      {"up wraps onto disabled, moves back", makeMenu(10, {10, 9}), 1, MenuKey::Up, 8},
      {"down over disabled", makeMenu(10, {5, 6}), 4, MenuKey::Down, 7},
      {"up over disabled", makeMenu(10, {5, 6}), 7, MenuKey::Up, 4},
      {"down over disabled last wraps", makeMenu(10, {10}), 9, MenuKey::Down, 1},
      {"home", makeMenu(13), 9, MenuKey::Home, 1},
      {"home with item 1 disabled", makeMenu(13, {1, 2}), 9, MenuKey::Home, 3},
      {"end", makeMenu(13), 2, MenuKey::End, 13},
      {"end with last disabled", makeMenu(13, {13}), 2, MenuKey::End, 12},
      {"pgdn from 9 of 13", makeMenu(13), 9, MenuKey::PageDown, 13},
      {"pgdn from 8 of 13", makeMenu(13), 8, MenuKey::PageDown, 13},
      {"pgdn from 7 of 13", makeMenu(13), 7, MenuKey::PageDown, 12},
      {"pgdn onto disabled goes on", makeMenu(13, {6}), 1, MenuKey::PageDown, 7},
      {"pgup from 6", makeMenu(13), 6, MenuKey::PageUp, 1},
      {"pgup from 5", makeMenu(13), 5, MenuKey::PageUp, 1},
      {"pgup from 12", makeMenu(13), 12, MenuKey::PageUp, 7},
      {"pgup onto disabled goes back", makeMenu(13, {7}), 12, MenuKey::PageUp, 6},
      {"pgup to disabled 1 wraps back", makeMenu(13, {1}), 3, MenuKey::PageUp, 13},
      {"other keys stay on disabled", makeMenu(5, {3}), 3, MenuKey::None, 3},
      {"all disabled ends", makeMenu(4, {1, 2, 3, 4}), 2, MenuKey::Down, 3},
  };
  // The label is the only thing that tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(moveSelection(c.menu, c.from, c.key), c.to) << c.what;
}

TEST(MenuMovement, InitialSelection) {
  Menu menu = makeMenu(5, {4});
  // Item 3 has the value 3 * 10; 99 belongs to no item and falls back to the first.
  EXPECT_EQ(initialSelection(menu, 30), 3);
  EXPECT_EQ(initialSelection(menu, 40), 4) << "a disabled item can be the start";
  EXPECT_EQ(initialSelection(menu, 99), 1);
  // Becomes item 6 with the same value as item 3, which shows the search does not stop at the
  // first match.
  addItem(menu, {"again", 30}, true);
  EXPECT_EQ(initialSelection(menu, 30), 6) << "the last match wins";
}

TEST(MenuItems, LimitsAndSettingsLists) {
  // Asks for five items more than the menu takes; they are dropped without an error.
  Menu menu = makeMenu(25);
  EXPECT_EQ(menu.count(), 20);
  addItem(menu, {"x", 1}, true);
  EXPECT_EQ(menu.count(), 20);
  // Needed before each list: the add functions append, and a full menu would ignore them.
  clearMenu(menu);
  addItem(menu, {std::string(100, 'a'), 1}, true);
  EXPECT_EQ(menu.items[0].text.size(), 60u);

  clearMenu(menu);
  // Twelve rates, then an item whose value kNoChoice stands for no new choice.
  addRateItems(menu);
  ASSERT_EQ(menu.count(), 13);
  EXPECT_EQ(menu.items[0].text, " 8000         386         ");
  // FAh is the centred dot of code page 437. The space after it ends the hex escape; a hexadecimal
  // digit there would be read as part of it.
  EXPECT_EQ(menu.items[1].text, "10000          \xFA          ");
  EXPECT_EQ(menu.items[11].text, "44000  486/66 or higher   ");
  EXPECT_EQ(menu.items[11].value, 44000);
  EXPECT_EQ(menu.items[12].value, kNoChoice);

  clearMenu(menu);
  // The first and twelfth ports fit steps of 10h: 200h + 11 * 10h = 2B0h.
  addPortItems(menu, false);
  ASSERT_EQ(menu.count(), 13);
  EXPECT_EQ(menu.items[0].text, "      Port number 200h");
  EXPECT_EQ(menu.items[11].text, "      Port number 2B0h");
  EXPECT_EQ(menu.items[11].value, 0x2B0);

  clearMenu(menu);
  // With true the list holds serial ports instead; 3E8h as COM3 agrees with statusText.
  addPortItems(menu, true);
  ASSERT_EQ(menu.count(), 5);
  EXPECT_EQ(menu.items[2].text, "   3E8h (Serial Port COM3)");

  clearMenu(menu);
  addIrqItems(menu);
  ASSERT_EQ(menu.count(), 13);
  // Numbers are padded to two columns so that 2 and 10 line up. The seventh item is 10, not 8, so
  // the list skips some IRQs.
  EXPECT_EQ(menu.items[0].text, "        IRQ number  2");
  EXPECT_EQ(menu.items[6].text, "        IRQ number 10");

  clearMenu(menu);
  addDmaItems(menu);
  ASSERT_EQ(menu.count(), 7);
  EXPECT_EQ(menu.items[2].text, "       DMA channel  3");
  EXPECT_EQ(menu.items[6].text, "  Accept previous selection");

  clearMenu(menu);
  addDeviceItems(menu);
  // Eight devices and one further item. A device's index equals its number, so item 7 must carry
  // the value 7, kDeviceNoSound.
  ASSERT_EQ(menu.count(), 9);
  EXPECT_EQ(menu.items[7].text, "         No Sound");
  EXPECT_EQ(menu.items[7].value, 7);
}

}  // namespace
}  // namespace setup
