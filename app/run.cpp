#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/autoplay.h"
#include "app/chapter_survey.h"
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
  h.paced = !o.deterministic;
  h.scale = o.scale;
  h.windowWidth = o.windowWidth;
  h.windowHeight = o.windowHeight;
  h.fullscreen = o.fullscreen;
  h.volume = o.volume;
  h.videoWidth = o.videoWidth;
  h.videoHeight = o.videoHeight;
  h.start = o.start;
  h.program = o.program;
  h.interrupted = [] { return InterruptWatch::interrupted(); };
  h.recordDir = o.recordDir;
  h.png = o.pngSelection;
  h.videoFile = o.videoFile;
  h.keyScript = o.keys;
  h.traceFile = o.traceFile;
  h.maxFrames = o.frames;
  h.progress = true;
  return h;
}

// --list: the chapters of the keyless show with their start times.
int listChapters(const std::string& gameFolder) {
  host::ChapterTable table;
  if (!cachedShowChapters(gameFolder, table)) {
    std::string error;
    message("finding the chapters (the show runs once, headless; kept for the next time)...");
    if (!surveyShowChapters(gameFolder, table, error)) {
      message(error);
      return kExitHostQuit;
    }
  }
  std::fputs(host::chapterListText(table).c_str(), stdout);
  return 0;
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

  if (options.list) return listChapters(folders.game);

  std::string tail = dosTail(options.dosArgs);
  if (options.autoplay) {
    std::string autoplayArgs;
    std::string notice;
    if (!prepareAutoplay(folders.driveC, autoplayArgs, error, notice)) {
      message("--autoplay: " + error);
      return kExitBadOptions;
    }
    if (!notice.empty()) message(notice);
    // Arguments given after -- still win.
    if (options.dosArgs.empty()) tail = autoplayArgs;
  }

  host::HostOptions hostSettings = hostOptions(options);
  // The show's length for the progress line and the window title, when a
  // survey has found it before.
  if (options.program.empty() && (hostSettings.progress || !options.headless)) {
    host::ChapterTable table;
    if (cachedShowChapters(folders.game, table)) hostSettings.showChapters = table;
  }
  std::unique_ptr<host::Host> host = host::Host::create(hostSettings, error);
  if (!host) {
    message(error);
    return kExitBadOptions;
  }

  host::ConsoleOutput console;  // outlives every machine that writes to it
  std::string program = options.program.empty() ? "lumenf.exe" : options.program;
  int status = 0;
  // A seek back in the window starts the run again on a new machine.
  for (bool again = true; again;) {
    again = false;
    pc::Machine machine(machineConfig(options, folders));
    machine.setOutputSink(&console);
    pc::Dos& dos = machine.dos();
    registerShowPrograms(dos);
    registerTestPrograms(dos);
    for (const char* name : {"BLASTER", "ULTRASND"})
      if (const char* value = std::getenv(name)) dos.setenv(name, value);
    for (const auto& [name, value] : options.env) dos.setenv(name, value);

    if (!dos.programExists(program)) {
      host->finish();
      message("there is no program " + program + " (see --help for the programs there are)");
      return kExitHostQuit;
    }

    host->attach(machine);
    InterruptWatch watch(machine, kExitInterrupted);
    try {
      pc::ExecResult result = dos.exec(program, tail);
      if (result.error) {
        host->endStatusLine();
        message("cannot start " + program + ": DOS error " + std::to_string(result.error));
        status = kExitHostQuit;
      } else {
        status = result.status & 0xFF;
      }
    } catch (const pc::HostQuit& quit) {
      if (host->restartRequested()) {
        again = true;
        continue;
      }
      host->endStatusLine();
      if (!quit.message.empty())
        message(quit.message.rfind("lumenf: ", 0) == 0 ? quit.message.substr(8) : quit.message);
      status = quit.status;
    } catch (const pc::ProgramExit& exit) {
      // Left outside any program (cannot happen through exec).
      status = exit.code;
    }
  }
  host->finish();
  // An output that could not be written fails the run whatever the program
  // said: what it was meant to leave behind is not all there.
  if (host->outputFailed()) status = kExitOutputFailed;
  // A --start the run never reached wrote nothing of what was asked.
  else if (!host->startReached() && status == 0)
    status = kExitBadOptions;
  return status;
}

}  // namespace app
