#include "player/module_source.h"

#include "pc/dos/dos.h"

namespace player {
namespace {

constexpr uint32_t kArchiveMagic = 0xDF73B489u;
constexpr uint32_t kLauncherShift = 1936 - 1879;
constexpr uint32_t kMaxModule = 16u << 20;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Handle {
  pc::Dos& dos;
  int h;
  ~Handle() {
    if (h >= 0) dos.close(h);
  }
};

bool readAt(pc::Dos& dos, int h, int64_t at, void* dest, uint32_t bytes) {
  if (dos.seek(h, at, 0) != at) return false;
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
  uint8_t trailer[16];
  if (size >= 16 && readAt(dos, f.h, size - 16, trailer, 16) && le32(trailer) == kArchiveMagic) {
    uint32_t count = le32(trailer + 4);
    uint32_t dirBytes = le32(trailer + 12);
    if (count < 0x10000 && uint64_t(dirBytes) == uint64_t(count) * 32 + 16 &&
        int64_t(dirBytes) <= size) {
      int64_t dirStart = size - dirBytes;
      std::vector<uint8_t> dir(size_t(count) * 32);
      if (count == 0 || readAt(dos, f.h, dirStart, dir.data(), uint32_t(dir.size()))) {
        if (int64_t(offset) < dirStart) end = dirStart;
        for (uint32_t shift : {0u, kLauncherShift}) {
          for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = &dir[size_t(i) * 32];
            int64_t start = dirStart - int64_t(le32(e + 24));
            uint32_t length = le32(e + 28);
            if (start == int64_t(offset) + shift && start + length <= dirStart) {
              where.offset = uint32_t(start);
              where.size = length;
              return true;
            }
          }
        }
      }
    }
  }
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
