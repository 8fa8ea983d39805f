/*
 * Builds the lists of settings, runs them as menus and stores the chosen value in the config of
 * the SetupState. Each menu but the device's first checks that the device uses its setting.
 * runSettingsMenu then refills the one menu they share and returns the chosen item's value or
 * kNoChoice. firstSelection chains them, the device first, since the other menus and the starting
 * values depend on it.
 */
#include "setup/sound_menus.h"

#include <cstdio>

#include "setup/devices.h"
#include "setup/sound_env.h"

namespace setup {

namespace {

// Carries kNoChoice as its value, so the callers' one test for kNoChoice covers it.
const MenuItem kAccept{"  Accept previous selection", kNoChoice};

std::string twoColumns(unsigned n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%2u", n);
  return buffer;
}

// The frame every settings menu shares: a clean box before and after.
template <typename AddItems>
uint16_t runSettingsMenu(SetupState& s, AddItems addItems, uint16_t current) {
  s.screen.clearMenuBox();
  // The menu object still holds the items of the menu run before, so it is emptied before new ones
  // are added.
  clearMenu(s.menu);
  addItems(s.menu);
  const uint16_t result = runMenu(s, current);
  s.screen.clearMenuBox();
  return result;
}

}  // namespace

void addDeviceItems(Menu& menu) {
  for (int d = 0; d < 8; ++d) addItem(menu, {deviceMenuText(d), uint16_t(d)}, true);
  addItem(menu, kAccept, true);
}

void addRateItems(Menu& menu) {
  static const struct {
    uint16_t rate;
    const char* text;
  } kRates[] = {
      {8000, " 8000         386         "},     {10000, "10000          \xFA          "},
      {12000, "12000          \xFA          "}, {14000, "14000          \xFA          "},
      {16000, "16000          \xFA          "}, {18000, "18000          \xFA          "},
      {20000, "20000          \xFA          "}, {22000, "22000        486/33       "},
      {26000, "26000          \xFA          "}, {32000, "32000          \xFA          "},
      {38000, "38000          \xFA          "}, {44000, "44000  486/66 or higher   "},
  };
  for (const auto& r : kRates) addItem(menu, {r.text, r.rate}, true);
  addItem(menu, kAccept, true);
}

void addPortItems(Menu& menu, bool serial) {
  if (serial) {
    addItem(menu, {"   3F8h (Serial Port COM1)", 0x3F8}, true);
    addItem(menu, {"   2F8h (Serial Port COM2)", 0x2F8}, true);
    addItem(menu, {"   3E8h (Serial Port COM3)", 0x3E8}, true);
    addItem(menu, {"   2E8h (Serial Port COM4)", 0x2E8}, true);
  } else {
    for (uint16_t port = 0x200; port <= 0x2B0; port += 0x10) {
      char text[32];
      // The mask leaves the last two digits: 240h gives 40h, printed after the fixed 2.
      std::snprintf(text, sizeof text, "      Port number 2%02Xh", unsigned(port & 0xFF));
      addItem(menu, {text, port}, true);
    }
  }
  addItem(menu, kAccept, true);
}

void addIrqItems(Menu& menu) {
  // 6 and 9 are not offered, though the range check in sound_limits.cpp lets them pass.
  for (unsigned irq : {2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14, 15}) {
    addItem(menu, {"        IRQ number " + twoColumns(irq), uint16_t(irq)}, true);
  }
  addItem(menu, kAccept, true);
}

void addDmaItems(Menu& menu) {
  for (unsigned dma : {0, 1, 3, 5, 6, 7}) {
    addItem(menu, {"       DMA channel " + twoColumns(dma), uint16_t(dma)}, true);
  }
  addItem(menu, kAccept, true);
}

void deviceMenu(SetupState& s) {
  // Widened through a signed type, so a negative device becomes a value far above 7 (-1 gives
  // FFFFh) and matches none of the eight.
  const uint16_t r = runSettingsMenu(s, addDeviceItems, uint16_t(int16_t(s.config.device)));
  if (r == kNoChoice) return;
  const int old = s.config.device;
  const int chosen = int(r);
  // Port, IRQ and the rest stay as they are while the kind stays the same. A number from 8 up
  // counts as a change, and testing it first keeps it away from deviceKind.
  if (old >= 8 || deviceKind(old) != deviceKind(chosen)) {
    s.config.device = int8_t(chosen);
    const DeviceKind kind = deviceKind(chosen);
    if (kind == kKindBlaster || kind == kKindGus) {
      // A variable the player would refuse is passed over here too; the
      // menus say nothing over their own screen.
      detectSound(s.environment, s.config);
    } else if (kind == kKindSilent) {
      s.config.port = 0x3F8;
      s.config.irq = 4;
    }
  }
  // A BLASTER read by the detection must not turn the choice into a Plain
  // SoundBlaster.
  s.config.device = int8_t(chosen);
}

void rateMenu(SetupState& s) {
  if (!usesRate(s.config.device)) return;
  const uint16_t r = runSettingsMenu(s, addRateItems, s.config.rate);
  if (r != kNoChoice) s.config.rate = r;
}

void portMenu(SetupState& s) {
  if (!usesPort(s.config.device)) return;
  const bool serial = usesSerialPort(s.config.device);
  const uint16_t r = runSettingsMenu(
      s, [serial](Menu& m) { addPortItems(m, serial); }, s.config.port);
  if (r == kNoChoice) return;
  s.config.port = r;
  // COM1 and COM2 bring their IRQ with them; after 3E8h or 2E8h the IRQ stays as it was.
  if (serial && r == 0x3F8) s.config.irq = 4;
  if (serial && r == 0x2F8) s.config.irq = 3;
}

void irqMenu(SetupState& s) {
  if (!usesIrq(s.config.device)) return;
  const uint16_t r = runSettingsMenu(s, addIrqItems, s.config.irq);
  if (r != kNoChoice) s.config.irq = r;
}

void dmaMenu(SetupState& s) {
  if (!usesDma(s.config.device)) return;
  const uint16_t r = runSettingsMenu(s, addDmaItems, s.config.dma);
  if (r != kNoChoice) s.config.dma = r;
}

void firstSelection(SetupState& s) {
  // Makes No Sound the result of leaving the device menu without a choice: deviceMenu then keeps
  // this value and the function returns below.
  s.config.device = kDeviceNoSound;
  deviceMenu(s);
  if (s.config.device == kDeviceNoSound) return;
  // The menus below open on these values, so they are set first; accepting the previous selection
  // keeps them.
  if (s.config.device == kDeviceGus) {
    s.config.dma = 5;
    s.config.irq = 11;
    s.config.port = 0x240;
    s.config.rate = 44000;
  } else {
    s.config.dma = 1;
    s.config.irq = 7;
    s.config.port = 0x220;
    s.config.rate = 16000;
  }
  rateMenu(s);
  // Runs before irqMenu, since choosing COM1 or COM2 sets the IRQ and would overwrite one picked
  // earlier.
  portMenu(s);
  irqMenu(s);
  dmaMenu(s);
}

}  // namespace setup
