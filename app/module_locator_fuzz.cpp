// libFuzzer target: a lumenf.exe of any bytes (an image, an archive
// directory and trailer) and any /off: position, through the setup's
// search for the modules and the player's locating and reading of one.
// Every position found lies inside the file, and a module read is exactly
// the located bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/archive_format.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "player/module_source.h"
#include "setup/module_offsets.h"

namespace {

namespace fs = std::filesystem;

struct Rig {
  fs::path user;
  std::unique_ptr<pc::Machine> machine;
};

// One small machine for the whole run: only its DOS file layer is used.
Rig& rig() {
  static Rig r = [] {
    Rig made;
    const fs::path root =
        fs::temp_directory_path() / ("lumenf-locator-fuzz-" + std::to_string(::getpid()));
    for (const char* d : {"game", "user", "c"}) fs::create_directories(root / d);
    made.user = root / "user";
    pc::MachineConfig config;
    config.extendedMemory = 0;
    config.folders = {(root / "game").string(), made.user.string(), (root / "c").string()};
    made.machine = std::make_unique<pc::Machine>(config);
    return made;
  }();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t offset = uint32_t(data[0] | data[1] << 8 | data[2] << 16) % (size + 64);
  std::vector<uint8_t> file(data + 3, data + size);
  // Mostly with the trailer's magic where it belongs, so the directory is
  // reached at once.
  if (!(data[0] & 0x80) && file.size() >= formats::kArchiveTrailerSize) {
    for (int i = 0; i < 4; ++i)
      file[file.size() - formats::kArchiveTrailerSize + size_t(i)] =
          uint8_t(formats::kArchiveMagic >> (8 * i));
  }

  const setup::ModuleOffsets found = setup::findModuleOffsets(
      file.size(), [&](uint64_t at, uint32_t bytes, std::vector<uint8_t>& out) {
        if (at > file.size() || bytes > file.size() - at) return false;
        out.assign(file.begin() + long(at), file.begin() + long(at + bytes));
        return true;
      });
  const setup::ModuleOffsets fixed;
  for (auto [got, fallback] : {std::pair{found.intro, fixed.intro},
                               {found.main, fixed.main},
                               {found.credits, fixed.credits}})
    if (got != fallback && got >= file.size()) std::abort();

  Rig& r = rig();
  {
    std::ofstream out(r.user / "LUMENF.EXE", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  pc::Dos& dos = r.machine->dos();
  player::ModuleLocation where;
  std::string error;
  if (!player::locateModule(dos, "lumenf.exe", offset, where, error)) return 0;
  if (uint64_t(where.offset) + where.size > file.size()) std::abort();
  std::vector<uint8_t> module;
  if (player::readModule(dos, "lumenf.exe", where, module, error)) {
    if (module.size() != where.size ||
        !std::equal(module.begin(), module.end(), file.begin() + where.offset))
      std::abort();
  }
  return 0;
}
