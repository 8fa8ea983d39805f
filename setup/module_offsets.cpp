/*
 * Finds where three music modules start inside an archive attached to a program file. The search
 * reads the trailer at the end of the file, follows it to the directory and compares the entry
 * names. It reads through a callback, so it needs only a size and a way to fetch bytes;
 * readModuleOffsets supplies both from a DOS file. On a failure the offsets keep their default
 * values.
 */
#include "setup/module_offsets.h"

#include <cstdint>
#include <string>

#include "formats/archive_format.h"
#include "formats/bytes.h"

namespace setup {

namespace {

// More entries than any archive of ours holds: a damaged count is refused
// instead of asking for gigabytes.
constexpr uint32_t kMaxEntries = 4096;

// Ignores case but needs equal length: the loop stops if `b` ends first, and the last test refuses
// an `a` that is only a beginning of `b`.
bool sameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || formats::asciiUpper(a[i]) != formats::asciiUpper(b[i])) return false;
  }
  return b[i] == 0;
}

}  // namespace

ModuleOffsets findModuleOffsets(uint64_t fileSize, const ReadAt& readAt) {
  ModuleOffsets offsets;
  // There must be something before the trailer, and the size must fit the 32-bit offsets.
  if (fileSize <= formats::kArchiveTrailerSize || fileSize > UINT32_MAX) return offsets;
  std::vector<uint8_t> trailer;
  if (!readAt(fileSize - formats::kArchiveTrailerSize, formats::kArchiveTrailerSize, trailer) ||
      trailer.size() < formats::kArchiveTrailerSize) {
    return offsets;
  }
  formats::ArchiveTrailer where;
  if (!formats::parseArchiveTrailer(trailer.data(), fileSize, where)) return offsets;
  if (where.count == 0 || where.count > kMaxEntries) return offsets;
  std::vector<uint8_t> directory;
  const uint32_t bytes = where.count * formats::kArchiveEntrySize;
  if (!readAt(where.directoryStart, bytes, directory) || directory.size() < bytes) {
    return offsets;
  }
  // The first entry of a name wins, as with the show programs' lookups.
  bool found[3] = {false, false, false};
  // `found`, `fields` and `names` share the index m, so their order must stay the same.
  uint32_t* fields[3] = {&offsets.intro, &offsets.main, &offsets.credits};
  const char* names[3] = {"NDTIT2.MOD", "MAIN2.MOD", "SKMOTION.MOD"};
  const std::vector<formats::ArchiveEntry> entries =
      formats::parseArchiveDirectory(directory.data(), where.count, where.directoryStart);
  for (const formats::ArchiveEntry& entry : entries) {
    for (int m = 0; m < 3; ++m) {
      if (found[m] || !sameName(entry.name, names[m])) continue;
      // An entry that points before the file comes back empty at 0.
      if (entry.offset == 0 && entry.size == 0) continue;
      *fields[m] = entry.offset;
      found[m] = true;
    }
  }
  return offsets;
}

ModuleOffsets readModuleOffsets(pc::Dos& dos) {
  const int handle = dos.open("lumenf.exe", "rb");
  if (handle < 0) return {};
  ModuleOffsets offsets;
  // Seeking to the end gives the size; an error or an empty file skips the search.
  const int64_t size = dos.seek(handle, 0, 2);
  if (size > 0) {
    offsets = findModuleOffsets(uint64_t(size),
                                [&](uint64_t at, uint32_t bytes, std::vector<uint8_t>& out) {
                                  // Sized first, because the read writes straight into the
                                  // vector's storage.
                                  out.assign(bytes, 0);
                                  if (dos.seek(handle, int64_t(at), 0) != int64_t(at)) return false;
                                  // A short read counts as a failure, so a partly filled buffer is
                                  // never parsed.
                                  return dos.read(handle, out.data(), bytes) == int32_t(bytes);
                                });
  }
  dos.close(handle);
  return offsets;
}

}  // namespace setup
