#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/autoplay.h"
#include "app/folders.h"
#include "app/interrupt_watch.h"
#include "app/programs.h"
#include "app/test_programs.h"
#include "host/console_output.h"
#include "host/host.h"
#include "pc/dos/dos.h"

namespace app {
namespace {

void message(const std::string& text) {
  std::fprintf(stderr, "lumenf: %s\n", text.c_str());
  std::fflush(stderr);
}

pc::MachineConfig machineConfig(const Options& o, const pc::DosFolders& folders) {
  pc::MachineConfig config;
  config.clock = o.deterministic ? pc::ClockMode::Deterministic : pc::ClockMode::Realtime;
  config.headless = o.headless;
  config.mousePresent = o.mouse;
  if (o.lowMemory) config.lowMemoryLimit = *o.lowMemory;
  if (o.highMemory) config.extendedMemory = *o.highMemory;
  config.folders = folders;
  return config;
}

host::HostOptions hostOptions(const Options& o) {
  host::HostOptions h;
  h.headless = o.headless;
  h.smoothScaling = o.smooth;
  h.recordDir = o.recordDir;
  h.png = o.pngSelection;
  h.videoFile = o.videoFile;
  h.keyScript = o.keys;
  h.traceFile = o.traceFile;
  h.maxFrames = o.frames;
  h.progress = o.headless;
  return h;
}

}  // namespace

int run(const Options& options) {
  pc::DosFolders folders;
  folders.game = options.gameDir;
  folders.user = options.userDir;
  folders.driveC = options.driveC;
  std::string error, warning;
  if (!resolveFolders(folders, error, warning)) {
    message(error);
    return kExitBadOptions;
  }
  if (!warning.empty()) message(warning);

  std::string tail = dosTail(options.dosArgs);
  if (options.autoplay) {
    std::string autoplayArgs;
    if (!prepareAutoplay(folders.driveC, autoplayArgs, error)) {
      message("--autoplay: " + error);
      return kExitBadOptions;
    }
    // Arguments given after -- still win.
    if (options.dosArgs.empty()) tail = autoplayArgs;
  }

  std::unique_ptr<host::Host> host = host::Host::create(hostOptions(options), error);
  if (!host) {
    message(error);
    return kExitBadOptions;
  }

  host::ConsoleOutput console;  // outlives the machine that writes to it
  pc::Machine machine(machineConfig(options, folders));
  machine.setOutputSink(&console);
  pc::Dos& dos = machine.dos();
  registerShowPrograms(dos);
  registerTestPrograms(dos);
  for (const char* name : {"BLASTER", "ULTRASND"})
    if (const char* value = std::getenv(name)) dos.setenv(name, value);
  for (const auto& [name, value] : options.env) dos.setenv(name, value);

  std::string program = options.program.empty() ? "lumenf.exe" : options.program;
  if (!dos.programExists(program)) {
    host->finish();
    message("there is no program " + program + " (see --help for the programs there are)");
    return kExitHostQuit;
  }

  host->attach(machine);
  InterruptWatch watch(machine, kExitInterrupted);
  int status = 0;
  try {
    pc::ExecResult result = dos.exec(program, tail);
    if (result.error) {
      message("cannot start " + program + ": DOS error " + std::to_string(result.error));
      status = kExitHostQuit;
    } else {
      status = result.status & 0xFF;
    }
  } catch (const pc::HostQuit& quit) {
    if (!quit.message.empty())
      message(quit.message.rfind("lumenf: ", 0) == 0 ? quit.message.substr(8) : quit.message);
    status = quit.status;
  } catch (const pc::ProgramExit& exit) {
    // Left outside any program (cannot happen through exec).
    status = exit.code;
  }
  host->finish();
  return status;
}

}  // namespace app
