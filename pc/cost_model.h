// The cost model: how much virtual time each call into the machine takes.
// It is the only thing that moves the clock (apart from waits, which jump
// to the next device event), in every mode: a window or --realtime run
// paces this same clock against the host and never changes it, so the same
// inputs give the same frames, audio and trace everywhere.
//
// The figures are those of the machine the programs were written for (a
// 386DX at 33-40 MHz with an ISA VGA and a SoundBlaster or GUS, the programs
// in protected mode under PMODE, the music player in real mode):
//
// - Every poll point (a port access, a BIOS or DOS call, a bulk transfer,
//   an interrupt or far call) costs kPollCost. Program code between poll
//   points costs nothing unless the program says so with Machine::spend.
// - A call of the music player's command routine costs kPlayerCommandCost
//   on top of its far call: the switch from protected to real mode and back
//   through PMODE, the player's look at the DMA position and its share of
//   the mixing. Command 3 (start a module) resets the mixer and the
//   channels and costs kPlayerStartCost. So a loop that polls the player
//   twice after setting the start address runs for more than the 64 us of
//   the 2-line vertical retrace, and a "wait for the retrace" loop around
//   it makes one step a frame, as it did on the real machine.
#pragma once

#include "pc/types.h"

namespace pc {

constexpr Time kPollCost = 1 * kMicrosecond;
constexpr Time kPlayerCommandCost = 50 * kMicrosecond;
constexpr Time kPlayerStartCost = 200 * kMicrosecond;

}  // namespace pc
