// LUMENF.NFO, the demo's notes: a loose file of the game folder that the
// setup's "Notes of interest" shows in part (lines 64-150, 169-207 and
// 245-260) and that reads whole in any text viewer.
#pragma once

#include <string>
#include <vector>

#include "content/registry.h"

namespace content {

// The notes as lines of code page 437 text (without line ends).
std::vector<std::string> nfoLines();
// The file: the lines joined with CR LF.
Bytes nfoBytes();
void addNfo(Registry& registry);

}  // namespace content
