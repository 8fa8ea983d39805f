// The state behind pc::Dos, shared by the files that implement its service
// families (dos.cpp, exec.cpp, files_service.cpp, clock_service.cpp,
// output.cpp, int21.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pc/dos/clock.h"
#include "pc/dos/dos.h"
#include "pc/dos/environment.h"
#include "pc/dos/files.h"
#include "pc/dos/memory.h"

namespace pc {

struct Dos::Impl {
  Impl(Machine& m, DosFolders f) : machine(m), folders(f), files(std::move(f)) {}

  // A running program: what exec knows of it.
  struct Process {
    std::string name;
    int id = 0;
  };
  // Deepest nesting of exec (a program that starts itself forever ends
  // with "not enough memory" instead of exhausting the host stack).
  static constexpr size_t kMaxNesting = 32;

  Machine& machine;
  DosFolders folders;
  DosFiles files;
  DosClock clock;
  DosMemory memory;
  DosEnvironment environment;
  std::map<std::string, ProgramMain> programs;  // by lower-case name
  std::vector<Process> processes;               // innermost last
  int nextProcessId = 1;
  uint16_t lastStatus = 0;  // int 21h 4Dh

  // Owner of files and memory opened now: the innermost program, 0 outside.
  int currentOwner() const { return processes.empty() ? 0 : processes.back().id; }
  // Reads the battery clock the first time the date or time is needed.
  void startClock();
};

}  // namespace pc
