// lumenf.002, the resident music player: reads its response file
// (@c:\lumenf.mxo), plays each show program's module while it runs the
// program, and keeps the player block the show programs read. Exit code 0
// after the last program, 1 when the run was aborted (ESC) or could not
// start (a bad options file).
#pragma once

#include "pc/machine.h"

namespace player {

int main(pc::Program& program);

}  // namespace player
