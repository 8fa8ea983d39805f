#include "setup/module_offsets.h"

#include <cctype>
#include <string>

namespace setup {

namespace {

constexpr uint32_t kArchiveMagic = 0xDF73B489u;
constexpr uint32_t kTrailerSize = 16;
constexpr uint32_t kEntrySize = 32;
constexpr uint32_t kNameSize = 24;
// More entries than any archive of ours holds: a damaged count is refused
// instead of asking for gigabytes.
constexpr uint32_t kMaxEntries = 4096;

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool sameName(const uint8_t* field, const char* name) {
  size_t i = 0;
  for (; i < kNameSize && field[i] != 0; ++i) {
    if (name[i] == 0 || std::toupper(field[i]) != std::toupper(uint8_t(name[i]))) return false;
  }
  return name[i] == 0;
}

}  // namespace

ModuleOffsets findModuleOffsets(uint64_t fileSize, const ReadAt& readAt) {
  ModuleOffsets offsets;
  if (fileSize <= kTrailerSize) return offsets;
  std::vector<uint8_t> trailer;
  if (!readAt(fileSize - kTrailerSize, kTrailerSize, trailer) || trailer.size() < kTrailerSize) {
    return offsets;
  }
  if (get32(&trailer[0]) != kArchiveMagic) return offsets;
  const uint32_t count = get32(&trailer[4]);
  const uint32_t tableSize = get32(&trailer[12]);
  if (count == 0 || count > kMaxEntries || tableSize > fileSize ||
      uint64_t(count) * kEntrySize + kTrailerSize > tableSize) {
    return offsets;
  }
  const uint64_t directoryStart = fileSize - tableSize;
  std::vector<uint8_t> directory;
  if (!readAt(directoryStart, count * kEntrySize, directory) ||
      directory.size() < uint64_t(count) * kEntrySize) {
    return offsets;
  }
  // The first entry of a name wins, as with the show programs' lookups.
  bool found[3] = {false, false, false};
  uint32_t* fields[3] = {&offsets.intro, &offsets.main, &offsets.credits};
  const char* names[3] = {"NDTIT2.MOD", "MAIN2.MOD", "SKMOTION.MOD"};
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* entry = &directory[size_t(e) * kEntrySize];
    const uint32_t distance = get32(entry + kNameSize);
    for (int m = 0; m < 3; ++m) {
      if (found[m] || !sameName(entry, names[m])) continue;
      if (distance > directoryStart) continue;  // would point before the file
      *fields[m] = uint32_t(directoryStart - distance);
      found[m] = true;
    }
  }
  return offsets;
}

ModuleOffsets readModuleOffsets(pc::Dos& dos) {
  const int handle = dos.open("lumenf.exe", "rb");
  if (handle < 0) return {};
  ModuleOffsets offsets;
  const int64_t size = dos.seek(handle, 0, 2);
  if (size > 0) {
    offsets = findModuleOffsets(uint64_t(size),
                                [&](uint64_t at, uint32_t bytes, std::vector<uint8_t>& out) {
                                  out.assign(bytes, 0);
                                  if (dos.seek(handle, int64_t(at), 0) != int64_t(at)) return false;
                                  return dos.read(handle, out.data(), bytes) == int32_t(bytes);
                                });
  }
  dos.close(handle);
  return offsets;
}

}  // namespace setup
