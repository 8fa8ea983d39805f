#include "app/programs.h"

#include "mainpart/mainpart.h"

// One include and one registration line per program.

namespace app {

void registerShowPrograms(pc::Dos& dos) {
  (void)dos;
  dos.registerProgram("lumenf.004", mainpart::main);
}

}  // namespace app
