/*
 * Converts the archive's trailer and directory between raw bytes and structures, keeping no state
 * between calls. A reader passes the last 16 bytes and the file size to parseArchiveTrailer, then
 * uses the resulting count and start to fetch the bytes for parseArchiveDirectory.
 * encodeArchiveDirectory goes the other way, turning absolute offsets back into distances.
 * nameMatch stands apart and compares two names with wildcards.
 */
#include "formats/archive_format.h"

#include "formats/bytes.h"

namespace formats {

ArchiveTrailerFields decodeArchiveTrailer(const uint8_t trailer[kArchiveTrailerSize]) {
  return {le32(trailer), le32(trailer + 4), le32(trailer + 8), le32(trailer + 12)};
}

ArchiveEntryFields decodeArchiveEntry(const uint8_t entry[kArchiveEntrySize]) {
  ArchiveEntryFields fields;
  // A name that fills all 24 bytes has no NUL, so the bound is tested before the byte is read.
  size_t len = 0;
  while (len < kArchiveNameSize && entry[len] != 0) ++len;
  fields.name.assign(reinterpret_cast<const char*>(entry), len);
  fields.distance = le32(entry + kArchiveNameSize);
  fields.size = le32(entry + kArchiveNameSize + 4);
  return fields;
}

bool parseArchiveTrailer(const uint8_t trailer[kArchiveTrailerSize], uint64_t fileSize,
                         ArchiveTrailer& out) {
  out = {};
  if (fileSize <= kArchiveTrailerSize) return false;
  const ArchiveTrailerFields t = decodeArchiveTrailer(trailer);
  if (t.magic != kArchiveMagic) return false;
  // The size field must describe exactly count entries and the trailer, and
  // fit inside the file; a count whose directory would overflow or reach
  // past the start of the file means a damaged archive.
  uint64_t expected = uint64_t(t.count) * kArchiveEntrySize + kArchiveTrailerSize;
  if (uint64_t(t.tail) != expected || expected > fileSize) return false;
  out.count = t.count;
  // Two entries give a tail of 2 * 32 + 16 = 80, so in a 1000-byte file the directory starts at
  // 920.
  out.directoryStart = uint32_t(fileSize - t.tail);
  return true;
}

std::vector<ArchiveEntry> parseArchiveDirectory(const uint8_t* directory, uint32_t count,
                                                uint32_t directoryStart) {
  std::vector<ArchiveEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ArchiveEntryFields f = decodeArchiveEntry(directory + size_t(i) * kArchiveEntrySize);
    ArchiveEntry entry;
    entry.name = std::move(f.name);
    // Tested before subtracting, because the unsigned difference would otherwise wrap to a huge
    // offset. A failing entry is still appended, so indices keep matching the directory.
    if (f.distance <= directoryStart) {
      entry.offset = directoryStart - f.distance;
      entry.size = f.size;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool validMemberName(const std::string& name) {
  if (name.empty() || name.size() >= kArchiveNameSize) return false;
  for (char c : name) {
    if (c == '\0' || (c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

std::vector<uint8_t> encodeArchiveDirectory(const std::vector<ArchiveEntry>& entries,
                                            uint32_t directoryStart) {
  std::vector<uint8_t> out;
  out.reserve(entries.size() * kArchiveEntrySize + kArchiveTrailerSize);
  for (const ArchiveEntry& e : entries) {
    for (size_t k = 0; k < kArchiveNameSize; ++k) {
      out.push_back(k < e.name.size() ? static_cast<uint8_t>(e.name[k]) : 0);
    }
    // Undoes the reader's subtraction; an offset past directoryStart would wrap here.
    appendLe32(out, directoryStart - e.offset);
    appendLe32(out, e.size);
  }
  const uint32_t count = static_cast<uint32_t>(entries.size());
  appendLe32(out, kArchiveMagic);
  appendLe32(out, count);
  appendLe32(out, count);
  appendLe32(out, count * kArchiveEntrySize + kArchiveTrailerSize);
  return out;
}

bool nameMatch(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (*a == '*' || *b == '*') return true;
    if (*a == '?' || *b == '?') continue;
    if (asciiUpper(*a) != asciiUpper(*b)) return false;
  }
  // At least one name has ended. A leftover star may match nothing, so LOGO2.PIX* matches
  // LOGO2.PIX, while LOGO against LOGO2.PIX fails.
  return *a == '*' || *b == '*' || (*a == 0 && *b == 0);
}

}  // namespace formats
