/*
 * Turns a byte offset in a file into the range of bytes a module occupies, then loads that range.
 * locateModule prefers the size held in an archive directory and falls back to the bytes up to
 * that directory or the end of the file; readModule then takes the ModuleLocation it filled. Each
 * function opens the file anew, so no handle passes between them.
 */
#include "player/module_source.h"

#include "formats/archive_format.h"
#include "pc/dos/dos.h"

namespace player {
namespace {

constexpr uint32_t kLauncherShift = 1936 - 1879;
constexpr uint32_t kMaxModule = 16u << 20;

// Closes the file on every return path. A negative h is a failed open and is left alone; a copy of
// this struct would close the same handle twice.
struct Handle {
  pc::Dos& dos;
  int h;
  ~Handle() {
    if (h >= 0) dos.close(h);
  }
};

bool readAt(pc::Dos& dos, int h, int64_t at, void* dest, uint32_t bytes) {
  if (dos.seek(h, at, 0) != at) return false;
  // A short read counts as failure, so true means dest is completely filled.
  return dos.read(h, dest, bytes) == int32_t(bytes);
}

}  // namespace

int64_t fileSize(pc::Dos& dos, const std::string& file, std::string& error) {
  Handle f{dos, dos.open(file, "rb")};
  if (f.h < 0) {
    error = "cannot open " + file;
    return -1;
  }
  int64_t size = dos.seek(f.h, 0, 2);
  if (size < 0) error = "cannot read " + file;
  return size;
}

bool locateModule(pc::Dos& dos, const std::string& file, uint32_t offset, ModuleLocation& where,
                  std::string& error) {
  Handle f{dos, dos.open(file, "rb")};
  if (f.h < 0) {
    error = "cannot open " + file;
    return false;
  }
  int64_t size = dos.seek(f.h, 0, 2);
  if (size < 0) {
    error = "cannot read " + file;
    return false;
  }
  if (int64_t(offset) >= size) {
    error = "offset " + std::to_string(offset) + " lies past the end of " + file + " (" +
            std::to_string(size) + " bytes)";
    return false;
  }
  where.offset = offset;
  int64_t end = size;
  uint8_t trailer[formats::kArchiveTrailerSize];
  formats::ArchiveTrailer found;
  // A missing or unreadable trailer is no error: the directory search is skipped and the size
  // comes from the end of the file.
  if (size > int64_t(formats::kArchiveTrailerSize) &&
      readAt(dos, f.h, size - formats::kArchiveTrailerSize, trailer, sizeof trailer) &&
      formats::parseArchiveTrailer(trailer, uint64_t(size), found) && found.count < 0x10000) {
    const int64_t dirStart = found.directoryStart;
    std::vector<uint8_t> dir(size_t(found.count) * formats::kArchiveEntrySize);
    if (found.count == 0 || readAt(dos, f.h, dirStart, dir.data(), uint32_t(dir.size()))) {
      if (int64_t(offset) < dirStart) end = dirStart;
      const std::vector<formats::ArchiveEntry> entries =
          formats::parseArchiveDirectory(dir.data(), found.count, found.directoryStart);
      // The shifts form the outer loop, so an exact match anywhere in the directory beats a
      // shifted one: with members at 10057 and 10000, offset 10000 takes the second.
      for (uint32_t shift : {0u, kLauncherShift}) {
        for (const formats::ArchiveEntry& e : entries) {
          // An entry that points before the file comes back empty at 0.
          if (e.offset == 0 && e.size == 0) continue;
          if (int64_t(e.offset) == int64_t(offset) + shift &&
              int64_t(e.offset) + e.size <= dirStart) {
            where.offset = e.offset;
            where.size = e.size;
            return true;
          }
        }
      }
    }
  }
  // end lies above offset on each path to here, so length is at least 1.
  int64_t length = end - int64_t(offset);
  where.size = uint32_t(length > int64_t(kMaxModule) ? kMaxModule : length);
  return true;
}

bool readModule(pc::Dos& dos, const std::string& file, const ModuleLocation& where,
                std::vector<uint8_t>& bytes, std::string& error) {
  Handle f{dos, dos.open(file, "rb")};
  if (f.h < 0) {
    error = "cannot open " + file;
    return false;
  }
  bytes.assign(where.size, 0);
  if (!readAt(dos, f.h, where.offset, bytes.data(), where.size)) {
    error = "cannot read " + std::to_string(where.size) + " bytes at " +
            std::to_string(where.offset) + " of " + file;
    return false;
  }
  return true;
}

}  // namespace player
