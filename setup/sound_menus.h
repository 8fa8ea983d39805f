// The settings menus of the setup (device, rate, port, IRQ, DMA) and the
// guided first-time selection. Each menu does nothing for a device that
// does not use its setting, starts on the current value, and changes nothing
// on Esc or "Accept previous selection".
#pragma once

#include "setup/setup_state.h"

namespace setup {

void deviceMenu(SetupState& state);
void rateMenu(SetupState& state);
void portMenu(SetupState& state);
void irqMenu(SetupState& state);
void dmaMenu(SetupState& state);
void firstSelection(SetupState& state);

// Item lists, for the menus and their tests.
void addDeviceItems(Menu& menu);
void addRateItems(Menu& menu);
void addPortItems(Menu& menu, bool serial);
void addIrqItems(Menu& menu);
void addDmaItems(Menu& menu);

}  // namespace setup
