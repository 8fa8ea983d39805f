// The player's output level applied to one tick of audio: the /v: level
// times a gain that moves linearly across the tick, each sample rounded
// half away from zero and held to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace player {

// out[f * channels + c] = in[...] x level x (from + step x (f + 1) / frames),
// for frames sample frames of `channels` interleaved samples. `out` may be
// `in`. The gain is computed in double exactly so for every frame; a level
// of exactly 1 copies and of exactly 0 clears.
void applyOutputGain(const int16_t* in, int16_t* out, size_t frames, int channels, double level,
                     double from, double step);

}  // namespace player
