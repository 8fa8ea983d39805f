/*
 * Finds the archive at the end of a file, keeps its directory both as parsed entries and as a copy
 * in the machine's memory, and serves data by name. openArchive must succeed before members can be
 * reached; handle_ and entries_ then carry its result to the loading calls, which try a file on
 * disk first. Members are read through the one archive handle, so load and openMember both seek
 * before using it.
 */
#include "runtime/archive.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/dos.h"

namespace runtime {

using formats::ArchiveTrailer;
using formats::kArchiveEntrySize;
using formats::kArchiveTrailerSize;
using formats::parseArchiveDirectory;
using formats::parseArchiveTrailer;

Archive::~Archive() = default;

void putText(pc::Machine& machine, const std::string& text, int handle) {
  // On DOS a write of zero bytes sets the file's end at the current position, so empty text makes
  // no call.
  if (!text.empty()) machine.dos().write(handle, text.data(), uint32_t(text.size()));
}

int Archive::openArchive(const std::string& fileName) {
  closeArchive();
  int handle = files_.open(fileName, "rb");
  if (handle == 0) {
    putText(machine_, "No hay fichero\n\r");
    return 0;
  }
  // handle_ is still 0 from closeArchive, so after a failure no member can be read.
  auto fail = [&] {
    files_.close(handle);
    entries_.clear();
    return 0;
  };
  int64_t size = files_.seek(handle, 0, 2);
  // The upper limit keeps directoryStart and the member offsets within 32 bits; the lower one also
  // catches a negative result and keeps the next seek inside the file.
  if (size <= int64_t(kArchiveTrailerSize) || size > int64_t(UINT32_MAX)) return fail();
  if (files_.seek(handle, size - kArchiveTrailerSize, 0) < 0) return fail();
  uint8_t trailer[kArchiveTrailerSize];
  for (int field = 0; field < 4; ++field) {
    if (files_.read(handle, trailer + 4 * field, 4) != 4) return fail();
  }
  ArchiveTrailer where;
  if (!parseArchiveTrailer(trailer, uint64_t(size), where)) return fail();
  if (files_.seek(handle, where.directoryStart, 0) < 0) return fail();
  uint32_t bytes = where.count * kArchiveEntrySize;  // bounded by the file size
  uint32_t directory = memory_.allocPreferHigh(bytes);
  if (directory == 0) return fail();
  if (files_.read(handle, directory, bytes) != bytes) return fail();
  const uint8_t* raw = bytes != 0 ? machine_.ram(directory, bytes) : nullptr;
  entries_ = parseArchiveDirectory(raw, where.count, where.directoryStart);
  // Keep the in-memory copy as the reader uses it: absolute offsets.
  for (uint32_t i = 0; i < where.count; ++i) {
    // Byte 24 of an entry holds the distance back from directoryStart. The offset replaces it, low
    // byte first: distance 4096 from a directory at 268176 becomes 264080.
    uint8_t* e = machine_.ram(directory + i * kArchiveEntrySize + 24, 4);
    uint32_t off = entries_[i].offset;
    for (int b = 0; b < 4; ++b) e[b] = uint8_t(off >> (8 * b));
  }
  handle_ = handle;
  directory_ = directory;
  return 1;
}

void Archive::closeArchive() {
  files_.close(handle_);
  handle_ = 0;
  entries_.clear();
}

const ArchiveEntry* Archive::find(const std::string& name) const {
  // The returned pointer holds only until openArchive or closeArchive changes entries_.
  for (const ArchiveEntry& e : entries_) {
    if (nameMatch(name.c_str(), e.name.c_str())) return &e;
  }
  return nullptr;
}

// Dest is a linear address or a host pointer and picks the matching overloads of readWholeFile and
// Files::read.
template <typename Dest>
uint32_t Archive::load(const std::string& name, Dest dest, uint32_t maxBytes) {
  uint32_t n = readWholeFile(name, dest, maxBytes);
  // An empty file on disk gives 0 just like a missing one, which lets the member through.
  if (n > 0) return n;
  const ArchiveEntry* e = find(name);
  if (e == nullptr || handle_ == 0) return 0;
  uint32_t want = std::min(maxBytes, e->size);
  if (want == 0 || files_.seek(handle_, e->offset, 0) < 0) return 0;
  return files_.read(handle_, dest, want);
}

uint32_t Archive::loadFile(const std::string& name, uint32_t destLinear, uint32_t maxBytes) {
  return load(name, destLinear, maxBytes);
}

uint32_t Archive::loadFile(const std::string& name, uint8_t* dest, uint32_t maxBytes) {
  return load(name, dest, maxBytes);
}

// Unlike load, this takes an empty file on disk too. For a member the position belongs to the
// shared handle, so a later load or openMember can move it, and reads are not stopped at the
// member's end.
int Archive::openMember(const std::string& name) {
  int handle = files_.open(name, "rb");
  if (handle != 0) return handle;
  const ArchiveEntry* e = find(name);
  if (e == nullptr || handle_ == 0) return 0;
  if (files_.seek(handle_, e->offset, 0) < 0) return 0;
  return handle_;
}

void Archive::closeMember(int handle) {
  if (handle != 0 && handle != handle_) files_.close(handle);
}

uint32_t Archive::readWholeFile(const std::string& name, uint32_t destLinear, uint32_t n) {
  int handle = files_.open(name, "rb");
  if (handle == 0) return 0;
  uint32_t got = files_.read(handle, destLinear, n);
  files_.close(handle);
  return got;
}

uint32_t Archive::readWholeFile(const std::string& name, uint8_t* dest, uint32_t n) {
  int handle = files_.open(name, "rb");
  if (handle == 0) return 0;
  uint32_t got = files_.read(handle, dest, n);
  files_.close(handle);
  return got;
}

uint32_t Archive::writeWholeFile(const std::string& name, uint32_t sourceLinear, uint32_t n) {
  int handle = files_.open(name, "wb");
  if (handle == 0) return 0;
  uint32_t put = files_.write(handle, sourceLinear, n);
  files_.close(handle);
  return put;
}

uint32_t Archive::writeWholeFile(const std::string& name, const uint8_t* source, uint32_t n) {
  int handle = files_.open(name, "wb");
  if (handle == 0) return 0;
  uint32_t put = files_.write(handle, source, n);
  files_.close(handle);
  return put;
}

}  // namespace runtime
