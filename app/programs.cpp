/*
 * Ties the file names under which DOS starts the parts of the show to the C++ functions that run
 * them; run() repeats this for every new machine, before it looks for the program to start.
 */
#include "app/programs.h"

#include "credits/credits.h"
#include "intro/program.h"
#include "launcher/launcher.h"
#include "mainpart/program.h"
#include "player/player.h"
#include "setup/setup.h"

// One include and one registration line per program.

namespace app {

void registerShowPrograms(pc::Dos& dos) {
  (void)dos;
  dos.registerProgram("lumenf.exe", launcher::main);
  dos.registerProgram("lumenf.001", setup::main);
  dos.registerProgram("lumenf.002", player::main);
  dos.registerProgram("lumenf.003", intro::main);
  dos.registerProgram("lumenf.004", mainpart::main);
  dos.registerProgram("lumenf.005", credits::main);
}

}  // namespace app
