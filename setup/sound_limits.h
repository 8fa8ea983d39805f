// The sound settings the music player takes. Values from the environment
// or a configuration file outside these are refused where they enter, so
// the options file never names a setting the player would stop on.
#pragma once

#include <string>

#include "setup/config.h"

namespace setup {

// Silent mode names a serial port, and the detection falls back to COM1:
// a stored record may hold one; a card's variable may not.
enum class SerialPorts { Refused, Allowed };

// What is wrong with the settings the options file carries for the device
// (port and IRQ always; DMA and rate unless Gravis Ultrasound or No Sound),
// such as "IRQ 99 is outside 2 to 15"; empty when nothing is.
std::string settingsFault(const SetupConfig& config, SerialPorts serialPorts);
// The same for what a card's variable sets: port, IRQ, and the DMA channel
// unless it is the Gravis Ultrasound's.
std::string cardFault(const SetupConfig& config);

}  // namespace setup
