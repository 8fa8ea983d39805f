// lumenf-content GAMEDIR: generates every member and writes the game folder
// (lumenf.exe with its archive, the loose files) and preview PNGs of the
// pictures into GAMEDIR/../content-preview/.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "content/archive_writer.h"
#include "content/generators.h"
#include "content/previews.h"

namespace {

// Writes through a temporary name, so an interrupted build leaves no
// half-written file under the real name.
bool writeFile(const std::filesystem::path& path, const content::Bytes& bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "lumenf-content: cannot write %s\n", temp.string().c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::fprintf(stderr, "lumenf-content: cannot write %s: %s\n", path.string().c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumenf-content GAMEDIR\n");
    return 2;
  }
  try {
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    content::Registry registry;
    content::addAllContent(registry);
    bool ok = writeFile(dir / "lumenf.exe", content::writeArchive(registry));
    for (const auto& [name, bytes] : registry.looseFiles()) ok = writeFile(dir / name, bytes) && ok;
    std::filesystem::path previews = dir.parent_path() / "content-preview";
    if (dir.filename().empty()) previews = dir.parent_path().parent_path() / "content-preview";
    content::writePreviews(registry, previews.string());
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumenf-content: %s\n", e.what());
    return 1;
  }
}
