// Placeholder until the video BIOS lands.
#include "pc/bios/video.h"

namespace pc {

VideoBios::VideoBios(Machine& machine) : machine_(machine) {}
void VideoBios::int10(Regs&) {}
void VideoBios::teletype(uint8_t) {}
uint8_t VideoBios::currentMode() const { return 3; }

}  // namespace pc
