/*
 * Ties the services into one life cycle: startUp, then takeOverTimer, then the effects, then
 * shutDown, or panic from anywhere. The keyboard handler reports through stopKey, which shutDown
 * reads to choose between an abort and a normal end.
 */
#include "runtime/runtime.h"

#include "pc/dos/dos.h"
#include "pc/pmode.h"
#include "runtime/clock.h"
#include "runtime/vga_services.h"

namespace runtime {

const char kPanicBanner[] = "Lumenflare kernel panic.... AAAAAAAAAAAARGGGGH!!!!";

namespace {
constexpr uint8_t kPanicExitCode = 1;
}

// Members are built in the order the class declares them, so memory and files exist before the
// archive that uses them.
Runtime::Runtime(pc::Machine& machine)
    : machine(machine),
      memory(machine.pmode().lowRegion(), machine.pmode().highRegion()),
      files(machine, memory),
      archive(machine, memory, files),
      keyboard(machine, stopKey),
      player(machine),
      timer(machine, memory) {}

void Runtime::startUp() {
  files.takeTransferBuffer();
  archive.openArchive("lumenf.exe");  // a missing archive is not fatal
  buildCosTable(cosTable);
  keyboard.installKeyboard();
  player.findPlayer();
  videoBase = kVideoBase;  // the extender maps the first megabyte 1:1
}

void Runtime::takeOverTimer() {
  player.playerCommand(1);
  timer.startFrameTimer(0);
}

void Runtime::shutDown() {
  if (stopKey == kStopEsc) {
    player.signalAbort();
    setVideoMode(machine, 3);
  }
  timer.waitFrames(0);
  timer.waitFrames(1);
  timer.stopFrameTimer();
  // Undoes command 1 of takeOverTimer, once the frame timer has stopped: the music plays unaided
  // again.
  player.playerCommand(0);
  keyboard.removeKeyboard();
  restoreClock(machine);
}

uint32_t Runtime::allocOrPanic(uint32_t size, const std::string& message) {
  uint32_t block = memory.allocPreferHigh(size);
  if (block == 0) panic(message);
  return block;
}

void Runtime::panic(const std::string& message) {
  machine.trace("panic", {{"message", message}});
  // Interrupts stay off until both handlers are out, so neither can run half removed.
  machine.cli();
  timer.stopFrameTimer();
  keyboard.removeKeyboard();
  machine.sti();
  restoreClock(machine);
  // Unlike shutDown, this tells the player whatever stopKey holds.
  player.signalAbort();
  setVideoMode(machine, 3);
  std::string text = kPanicBanner;
  text += "\n\r";
  text.append(50, char(0xC4));  // the code-page-437 horizontal line
  text += "\n\r";
  text += message;
  text += "\n\r";
  putText(machine, text);
  machine.dos().exit(kPanicExitCode);
}

}  // namespace runtime
