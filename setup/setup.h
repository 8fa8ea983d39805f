// lumenf.001, the setup program: settles the sound settings, keeps them in
// C:\LUMENF.CFG, writes the player's options file C:\LUMENF.MXO and tells
// the launcher by its exit code whether to play once (0), endlessly (2) or
// not at all (1).
#pragma once

#include "pc/machine.h"

namespace setup {

int main(pc::Program& program);

}  // namespace setup
