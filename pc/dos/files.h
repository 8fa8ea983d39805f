// The DOS file handles over host files.
//
// Reads of bare names look in the user folder first, then the game folder;
// anything that creates, writes, deletes or renames works in the user
// folder only. Opening a file of the game folder for writing copies it into
// the user folder first (copy-on-write), so the game folder is never
// written. Handles 0-4 are the standard devices and are not kept here;
// handles from 5 on belong to the program that opened them, at most
// kFilesPerProgram at a time, and are closed when it ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pc/dos/folders.h"
#include "pc/dos/names.h"

namespace pc {

class DosFiles {
 public:
  static constexpr int kFirstHandle = 5;
  static constexpr int kFilesPerProgram = 20;

  explicit DosFiles(DosFolders folders);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // The mode letters of the programs (see Dos::open). Returns a handle or
  // -error. `owner` identifies the running program.
  int open(const std::string& name, const std::string& mode, int owner);
  // Access as int 21h 3Dh gives it: 0 read, 1 write, 2 both; no truncation.
  int openAccess(const std::string& name, int access, int owner);
  int create(const std::string& name, int owner);
  int32_t read(int handle, void* dest, uint32_t bytes);
  int32_t write(int handle, const void* source, uint32_t bytes);
  // Cuts the file at the current position (a write of 0 bytes in int 21h).
  int truncateHere(int handle);
  int64_t seek(int handle, int64_t offset, int origin);
  int close(int handle);
  int remove(const std::string& name);
  int rename(const std::string& from, const std::string& to);
  std::string hostPathForRead(const std::string& name) const;

  bool isOpen(int handle) const { return open_.count(handle) != 0; }
  int openCount(int owner) const;
  void closeAllOf(int owner);
  // A program that stays resident hands its files to its parent.
  void handOver(int owner, int parent);

 private:
  struct OpenFile {
    int fd = -1;
    bool canRead = false, canWrite = false;
    int owner = 0;
  };
  struct Flags {
    bool read = false, write = false, create = false, truncate = false, append = false;
  };
  int openWith(const std::string& name, Flags flags, int owner);
  // Host folder of a location for writing (user folder or C: folder).
  const std::string& writableFolder(DosLocation location) const;
  // Where a name is read from: host path or empty.
  std::string readPath(const DosName& name) const;
  int newHandle(int fd, const Flags& flags, int owner);

  DosFolders folders_;
  std::map<int, OpenFile> open_;
};

}  // namespace pc
