/*
 * Maps scale modes to names and back. Parsing compares with what scaleModeName returns, so both
 * directions agree; case matters, and a failed parse leaves out untouched.
 */
#include "host/scale_mode.h"

namespace host {

bool parseScaleMode(std::string_view text, ScaleMode& out) {
  for (ScaleMode m : {ScaleMode::Nearest, ScaleMode::Sharp, ScaleMode::Smooth}) {
    if (text == scaleModeName(m)) {
      out = m;
      return true;
    }
  }
  return false;
}

const char* scaleModeName(ScaleMode mode) {
  switch (mode) {
    case ScaleMode::Nearest:
      return "nearest";
    case ScaleMode::Sharp:
      return "sharp";
    case ScaleMode::Smooth:
      return "smooth";
  }
  // Reached only by a value outside the enumerators.
  return "sharp";
}

}  // namespace host
