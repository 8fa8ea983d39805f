// The virtual DOS: files, environment, program start (exec) and exit,
// date and time on a clock of its own, standard output, conventional memory.
//
// Names: a bare name ("lumenf.exe", "LUMENF.NFO") resolves in the current
// directory, which is the game folder overlaid by the per-user folder: reads
// look in the user folder first, then the game folder; creation and writes go
// to the user folder only. "C:\NAME" (any case, / or \) resolves in the C:
// folder. Names are 8.3, matched case-insensitively against the host files.
// Anything else (subdirectories, "..", other drives, host paths) is refused
// with error 3 (path not found).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/folders.h"
#include "pc/machine.h"

namespace pc {

// DOS error codes used here.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosBadHandle = 6,
  kDosNoMemory = 8,
  kDosBadFormat = 11,
  kDosBadAccess = 12,
  kDosNotSameDevice = 17,
};

struct ExecResult {
  uint16_t error = 0;   // DOS error of the start; 0 when the program ran
  uint16_t status = 0;  // status word: type << 8 | exit code (when error 0)
};

struct DosDate {
  int year = 1980, month = 1, day = 1, weekday = 2;
};
struct DosTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Dos {
 public:
  Dos(Machine& machine, DosFolders folders);
  ~Dos();

  // ---- programs
  void registerProgram(const std::string& name, ProgramMain main);
  bool programExists(const std::string& name) const;
  // Runs the program nested, returns its status word. Unknown program:
  // error 2. HostQuit passes through.
  ExecResult exec(const std::string& name, const std::string& tail);
  [[noreturn]] void exit(uint8_t code);                     // type 0
  [[noreturn]] void terminate(uint8_t code, uint8_t type);  // e.g. Ctrl-C: type 1

  // ---- files. Handles 0-4 are the standard devices (1 = standard output).
  // Mode letters as the programs pass them: r, b, t open an existing file
  // for reading, w creates or truncates, a opens an existing file and moves
  // to its end; "+" adds the other direction. Returns a handle >= 5 or -error.
  int open(const std::string& name, const std::string& mode);
  int create(const std::string& name);  // create or truncate, read/write
  // Bytes transferred, or -error. Reads stop at the end of the file.
  int32_t read(int handle, void* dest, uint32_t bytes);
  int32_t write(int handle, const void* source, uint32_t bytes);
  // origin 0 start, 1 current, 2 end; returns the new position or -error.
  int64_t seek(int handle, int64_t offset, int origin);
  int close(int handle);                                       // 0 or -error
  int remove(const std::string& name);                         // 0 or -error
  int rename(const std::string& from, const std::string& to);  // 0 or -error
  // The host path a DOS name resolves to for reading (empty when refused or
  // absent), for tools and tests.
  std::string hostPathForRead(const std::string& name) const;

  // ---- standard output: to the text screen (BIOS teletype) when in text
  // mode, and to the host's stdout as UTF-8 (code page 437 translated).
  void writeStdout(const std::string& bytes);

  // ---- environment
  std::optional<std::string> getenv(const std::string& name) const;
  void setenv(const std::string& name, const std::string& value);

  // ---- date and time: a DOS clock of its own, set from the battery clock
  // at boot; the host clock is never changed.
  DosDate getDate();
  bool setDate(int year, int month, int day);  // false (kept) when invalid
  DosTime getTime();
  bool setTime(int hour, int minute, int second, int hundredths);

  // ---- conventional memory (paragraphs); blocks of a program are freed
  // when it ends, except what it keeps resident.
  uint16_t allocate(uint16_t paragraphs);  // segment, 0 when out of memory
  void free(uint16_t segment);
  // Start of free conventional memory (the PMODE low region begins here).
  uint32_t freeConventionalStart() const;

  // INT 21h with the register conventions of DOS for the services above
  // (02h, 09h, 2Ah-2Dh, 3Ch-42h, 4Bh, 4Ch, 4Dh, 56h); installed at boot.
  void int21(Regs& regs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
