// The data archive's on-disk layout, read without any I/O so that the
// reader, the host tools and the fuzz target share one bounds-checked
// parser. Layout: anything, the members back to back, the directory
// (count entries of 32 bytes) and a 16-byte trailer at the very end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace runtime {

constexpr uint32_t kArchiveMagic = 0xDF73B489u;
constexpr uint32_t kArchiveTrailerSize = 16;
constexpr uint32_t kArchiveEntrySize = 32;
constexpr uint32_t kArchiveNameSize = 24;

// A member as the reader keeps it: the distance stored on disk is already
// turned into the member's absolute file offset.
struct ArchiveEntry {
  std::string name;  // up to 24 characters, NUL padding removed
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Where the directory lies, from the trailer and the file size. False (and
// nothing usable) when the trailer is not an archive's: wrong magic, a size
// field that disagrees with the count, or a directory that would start
// before the file does.
struct ArchiveTrailer {
  uint32_t count = 0;
  uint32_t directoryStart = 0;
};
bool parseArchiveTrailer(const uint8_t trailer[kArchiveTrailerSize], uint64_t fileSize,
                         ArchiveTrailer& out);

// The entries of a directory read from `directoryStart` (count x 32 bytes).
// An entry whose distance points before the start of the file keeps its
// name with size 0, so that a load of it reads nothing.
std::vector<ArchiveEntry> parseArchiveDirectory(const uint8_t* directory, uint32_t count,
                                                uint32_t directoryStart);

// Name comparison of the loader: symmetric, "*" in either name matches the
// rest, "?" matches any one character, ASCII letters compare without case.
bool nameMatch(const char* a, const char* b);

}  // namespace runtime
