/*
 * Runs the programs in the order of the options file, each with its own module prepared. main
 * reads and parses that file, locates every module, installs one ResidentPlayer, then for each
 * line loads the module, prepares the player, executes the program and finishes it. Faults found
 * before the first program end the run with code 1; after that, a module that fails to load costs
 * only the music.
 */
#include "player/player.h"

#include <memory>

#include "pc/dos/dos.h"
#include "player/module_source.h"
#include "player/options.h"
#include "player/resident_player.h"

namespace player {
namespace {

constexpr uint32_t kMaxOptionsFile = 64 * 1024;

void say(pc::Dos& dos, const std::string& text) { dos.writeStdout("lumenf.002: " + text + "\r\n"); }

bool readText(pc::Dos& dos, const std::string& name, std::string& text, std::string& error) {
  int h = dos.open(name, "rb");
  if (h < 0) {
    error = "cannot open the options file " + name;
    return false;
  }
  // The extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer one,
  // where n comes back as 65537.
  text.assign(kMaxOptionsFile + 1, '\0');
  int32_t n = dos.read(h, text.data(), kMaxOptionsFile + 1);
  dos.close(h);
  if (n < 0) {
    error = "cannot read the options file " + name;
    return false;
  }
  if (uint32_t(n) > kMaxOptionsFile) {
    error = "the options file " + name + " is larger than 64 KiB";
    return false;
  }
  text.resize(size_t(n));
  return true;
}

}  // namespace

int main(pc::Program& program) {
  pc::Machine& machine = program.machine;
  pc::Dos& dos = machine.dos();
  std::string tail = program.tail;
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\r')) tail.pop_back();
  if (tail.size() < 2 || tail[0] != '@') {
    say(dos, "usage: lumenf.002 @OPTIONSFILE");
    return 1;
  }
  std::string optionsName = tail.substr(1);
  std::string text, error;
  if (!readText(dos, optionsName, text, error)) {
    say(dos, error);
    return 1;
  }
  std::optional<PlayerOptions> options = parseOptions(text, optionsName, error);
  if (!options) {
    say(dos, error);
    return 1;
  }
  // Every module must be where its line says before anything runs.
  std::vector<ModuleLocation> where(options->programs.size());
  for (size_t i = 0; i < options->programs.size(); ++i) {
    const ProgramLine& line = options->programs[i];
    if (!locateModule(dos, line.file, line.offset, where[i], error)) {
      say(dos, optionsName + " line " + std::to_string(line.line) + ": " + error);
      return 1;
    }
  }

  auto player = std::make_unique<ResidentPlayer>(machine, options->output, options->rate);
  if (!player->install()) {
    say(dos, "not enough conventional memory for the player block");
    return 1;
  }
  for (size_t i = 0; i < options->programs.size(); ++i) {
    const ProgramLine& line = options->programs[i];
    std::vector<uint8_t> module;
    if (!readModule(dos, line.file, where[i], module, error)) {
      say(dos, error + "; " + line.program + " runs without music");
      // A failed readModule leaves a buffer of the full size behind, which must not reach prepare
      // as if it were a module.
      module.clear();
    }
    // A message left by readModule would otherwise be printed again as a fault of prepare.
    error.clear();
    player->prepare(module, line.volume, error);
    if (!error.empty())
      say(dos, line.file + " at " + std::to_string(where[i].offset) + ": " + error + "; " +
                   line.program + " runs without music");
    pc::ExecResult result = dos.exec(line.program, line.args);
    // Runs after a failed start too, so each prepare is paired with one finishProgram.
    player->finishProgram();
    if (result.error != 0) say(dos, "cannot start " + line.program + ", skipped");
    // An abort drops the remaining programs; a program that could not start does not, and leaves
    // the exit code at 0.
    if (player->aborted()) return 1;
  }
  return 0;
}

}  // namespace player
