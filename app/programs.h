// Registers every program of the show in the virtual DOS.
#pragma once

#include "pc/dos/dos.h"

namespace app {

void registerShowPrograms(pc::Dos& dos);

}  // namespace app
