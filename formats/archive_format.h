// The data archive's on-disk layout, read and written without any I/O so
// that the show's reader, the setup's and the player's module locators, the
// host archive tool and the content generator share one bounds-checked
// definition. Layout: anything, the members back to back, the directory
// (count entries of 32 bytes) and a 16-byte trailer at the very end; all
// integers little-endian, unsigned 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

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

// The trailer's four fields as they stand: magic, entry count, the count
// again (not used by the reader) and the size of directory and trailer.
struct ArchiveTrailerFields {
  uint32_t magic = 0;
  uint32_t count = 0;
  uint32_t countAgain = 0;
  uint32_t tail = 0;
};
ArchiveTrailerFields decodeArchiveTrailer(const uint8_t trailer[kArchiveTrailerSize]);

// One directory entry as it stands: the name (NUL padding removed), the
// distance from the directory's first byte back to the member, the size.
struct ArchiveEntryFields {
  std::string name;
  uint32_t distance = 0;
  uint32_t size = 0;
};
ArchiveEntryFields decodeArchiveEntry(const uint8_t entry[kArchiveEntrySize]);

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

// A name the directory can hold: 1 to 23 characters (the field keeps a NUL),
// no NUL and no lower-case letter.
bool validMemberName(const std::string& name);

// The directory and trailer for members at the given absolute offsets, to
// be written at `directoryStart`. The caller has checked every name with
// `validMemberName` and that no offset lies past `directoryStart`.
std::vector<uint8_t> encodeArchiveDirectory(const std::vector<ArchiveEntry>& entries,
                                            uint32_t directoryStart);

// Name comparison of the loader: symmetric, "*" in either name matches the
// rest, "?" matches any one character, ASCII letters compare without case.
bool nameMatch(const char* a, const char* b);

}  // namespace formats
