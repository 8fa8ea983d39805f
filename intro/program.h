// lumenf.003, the intro part: the title pictures in water, the spinning
// zoom and the logo warp, in step with the intro module; it leaves the logo
// on the unchained page at 48000 for the main part.
#pragma once

#include "intro/intro_part.h"
#include "pc/machine.h"

namespace intro {

int main(pc::Program& program);

// Start-up after the runtime's own: player told the show owns the timer,
// the unchained screen cleared, the frame timer, the image buffers loaded.
void startIntro(IntroPart& part);
// The three effects with their stop rules, then the wait for the music's
// end mark.
void runIntro(IntroPart& part);

}  // namespace intro
