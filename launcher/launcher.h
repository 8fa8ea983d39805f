// lumenf.exe's program: runs the setup, then the music player (again and
// again after "Run the demo endlessly"). Draws nothing, always exits with 0.
#pragma once

#include "pc/machine.h"

namespace launcher {

inline constexpr const char* kSetupProgram = "lumenf.001";
inline constexpr const char* kPlayerProgram = "lumenf.002";
inline constexpr const char* kPlayerArgument = "@c:\\lumenf.mxo";

int main(pc::Program& program);

}  // namespace launcher
