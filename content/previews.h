// Preview PNGs of the picture members, so people can look at the art.
#pragma once

#include <string>

#include "content/registry.h"

namespace content {

// Writes DIR/<member>.png for every picture member with a known shape (a
// 320×200 or 256×256 chunky .PIX with its palette). Returns the number
// written; prints a message naming any file it could not write.
int writePreviews(const Registry& registry, const std::string& dir);

}  // namespace content
