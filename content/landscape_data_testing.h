// The landscape's generated data and members, built once per test process:
// the terrain takes about a second, and its tests run in one process (the
// LandscapeContent group in content/CMakeLists.txt).
#pragma once

#include "content/landscape.h"
#include "content/registry.h"

namespace content::landscapetest {

inline const LandscapeData& landscapeData() {
  static const LandscapeData d = makeLandscape();
  return d;
}

// What addLandscape adds, made from the same data.
inline const Registry& landscapeMembers() {
  static const Registry r = [] {
    Registry out;
    addLandscapeMembers(out, landscapeData());
    return out;
  }();
  return r;
}

}  // namespace content::landscapetest
