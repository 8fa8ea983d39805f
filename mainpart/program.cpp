#include "mainpart/program.h"

#include "mainpart/main_part.h"
#include "runtime/vga_services.h"

namespace mainpart {

int main(pc::Program& program) {
  MainPart part(program.machine);
  runtime::Runtime& rt = part.rt;
  rt.startUp();
  // Started on its own (not after the intro part) the screen is not in
  // mode 13h yet: show the opening picture the intro part would have left.
  if (runtime::getVideoMode(rt.machine) != 0x13) showOpeningPicture(part);
  rt.takeOverTimer();
  runSequence(part);
  rt.shutDown();
  return 0;
}

}  // namespace mainpart
