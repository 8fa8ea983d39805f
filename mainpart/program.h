// lumenf.004, the main part: twelve effect slots on the unchained 320x200
// screen, in step with the main module.
#pragma once

#include "pc/machine.h"

namespace mainpart {

int main(pc::Program& program);

}  // namespace mainpart
