// The DOS clock stands still while the frame timer owns IRQ0; at the end it
// is set again from the battery clock.
#pragma once

#include "pc/machine.h"

namespace runtime {

// Time from CMOS registers 0, 2, 4 and date from 7, 8, 9 (BCD) into the
// virtual DOS clock.
void restoreClock(pc::Machine& machine);

}  // namespace runtime
