// The setup's checks of the machine: a VGA, a 386, a mouse driver.
#pragma once

#include "pc/machine.h"

namespace setup {

// int 10h AX=1A00h (display combination): active display code 7 or more.
bool hasVga(pc::Machine& machine);
// FLAGS bits 12-14 read back as set on a 386 or better; the virtual PC's
// processor is a 386, on which they always do.
bool has386(pc::Machine& machine);
// The int 33h vector is set and the mouse reset returns a non-zero AX.
bool mouseDriverPresent(pc::Machine& machine);

}  // namespace setup
