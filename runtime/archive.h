// The data archive appended to lumenf.exe and the loading of members by
// name. A file of the same name in the current directory takes precedence
// over a member, so single members can be replaced without a rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_format.h"
#include "runtime/files.h"
#include "runtime/memory.h"

namespace runtime {

// The loader's record and name rule are the archive format's own.
using formats::ArchiveEntry;
using formats::nameMatch;

class Archive {
 public:
  Archive(pc::Machine& machine, Memory& memory, Files& files)
      : machine_(machine), memory_(memory), files_(files) {}
  ~Archive();

  // 1 on success, 0 when the file is missing (after "No hay fichero") or is
  // no archive; then the directory is empty and only loose files load.
  int openArchive(const std::string& fileName);
  // Gives the archive's handle back (the programs keep it to the end).
  void closeArchive();
  // A loose file of that name first (when it is not empty), else the first
  // member whose name matches. Bytes read, at most maxBytes; 0 leaves dest
  // untouched.
  uint32_t loadFile(const std::string& name, uint32_t destLinear, uint32_t maxBytes);
  uint32_t loadFile(const std::string& name, uint8_t* dest, uint32_t maxBytes);
  // A handle positioned at the member's first byte (a loose file's own
  // handle, or the archive's), 0 when neither exists. Give it back through
  // closeMember.
  int openMember(const std::string& name);
  void closeMember(int handle);

  // Bytes read, 0 when the file does not open.
  uint32_t readWholeFile(const std::string& name, uint32_t destLinear, uint32_t n);
  uint32_t readWholeFile(const std::string& name, uint8_t* dest, uint32_t n);
  // Bytes written; creates or truncates the file.
  uint32_t writeWholeFile(const std::string& name, uint32_t sourceLinear, uint32_t n);
  uint32_t writeWholeFile(const std::string& name, const uint8_t* source, uint32_t n);

  const std::vector<ArchiveEntry>& entries() const { return entries_; }
  const ArchiveEntry* find(const std::string& name) const;
  // Where the in-memory directory lives (0 when none was read).
  uint32_t directoryAddress() const { return directory_; }

 private:
  template <typename Dest>
  uint32_t load(const std::string& name, Dest dest, uint32_t maxBytes);
  pc::Machine& machine_;
  Memory& memory_;
  Files& files_;
  int handle_ = 0;
  uint32_t directory_ = 0;
  std::vector<ArchiveEntry> entries_;
};

// Writes a NUL-terminated string (here: the whole string) to a DOS handle.
void putText(pc::Machine& machine, const std::string& text, int handle = kStdout);

}  // namespace runtime
