/*
 * Turns the raw trailer and directory bytes of an archive into checked values. parseArchiveTrailer
 * has to accept the trailer first, since its count and directoryStart are what
 * parseArchiveDirectory relies on to walk the buffer. nameMatch stands apart and needs neither.
 */
#include "runtime/archive_format.h"

namespace runtime {

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool parseArchiveTrailer(const uint8_t trailer[kArchiveTrailerSize], uint64_t fileSize,
                         ArchiveTrailer& out) {
  out = {};
  if (fileSize <= kArchiveTrailerSize) return false;
  if (le32(trailer) != kArchiveMagic) return false;
  uint32_t count = le32(trailer + 4);
  uint32_t tail = le32(trailer + 12);
  // The size field must describe exactly count entries and the trailer, and
  // fit inside the file; a count whose directory would overflow or reach
  // past the start of the file means a damaged archive.
  uint64_t expected = uint64_t(count) * kArchiveEntrySize + kArchiveTrailerSize;
  if (uint64_t(tail) != expected || expected > fileSize) return false;
  out.count = count;
  // A 1000-byte file with 2 entries needs a tail of 80 and gives 920. The caller keeps fileSize
  // within 32 bits.
  out.directoryStart = uint32_t(fileSize - tail);
  return true;
}

std::vector<ArchiveEntry> parseArchiveDirectory(const uint8_t* directory, uint32_t count,
                                                uint32_t directoryStart) {
  std::vector<ArchiveEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = directory + size_t(i) * kArchiveEntrySize;
    ArchiveEntry entry;
    size_t len = 0;
    while (len < kArchiveNameSize && e[len] != 0) ++len;
    entry.name.assign(reinterpret_cast<const char*>(e), len);
    uint32_t distance = le32(e + 24);
    entry.size = le32(e + 28);
    // A distance equal to directoryStart is still valid and means offset 0.
    if (distance > directoryStart) {
      entry.offset = 0;
      entry.size = 0;
    } else {
      entry.offset = directoryStart - distance;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool nameMatch(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (*a == '*' || *b == '*') return true;
    if (*a == '?' || *b == '?') continue;
    if (upper(*a) != upper(*b)) return false;
  }
  // At least one name has ended. A leftover * may stand for nothing, so LOGO matches LOGO*, but a
  // leftover ? needs a character, so A does not match A?.
  return *a == '*' || *b == '*' || (*a == 0 && *b == 0);
}

}  // namespace runtime
