#include "launcher/launcher.h"

#include "pc/dos/dos.h"

namespace launcher {

int main(pc::Program& program) {
  pc::Dos& dos = program.machine.dos();
  // Only the first argument counts; it becomes the setup's whole tail.
  const std::vector<std::string> args = program.args();
  const std::string tail = args.empty() ? std::string() : args.front();

  // The launcher hooks no interrupt vectors of its own, so every child
  // already runs with the vectors as DOS set them.
  const pc::ExecResult setup = dos.exec(kSetupProgram, tail);
  if (setup.error != 0) return 0;  // no setup: end silently
  // Whole status words: only a normal exit with 1 stops the show, and only a
  // normal exit with 2 asks for endless play.
  if (setup.status == 1) return 0;
  for (;;) {
    const pc::ExecResult player = dos.exec(kPlayerProgram, kPlayerArgument);
    if (setup.status != 2 || player.error != 0 || player.status == 1) break;
  }
  return 0;
}

}  // namespace launcher
