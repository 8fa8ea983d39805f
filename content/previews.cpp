#include "content/previews.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "content/image_png.h"

namespace content {
namespace {

// Pictures whose palette member has another name.
const std::map<std::string, std::string>& paletteOverrides() {
  static const std::map<std::string, std::string> m = {{"LOGO2.PIX", "LOGO1.PAL"}};
  return m;
}

std::string paletteFor(const std::string& pix) {
  auto it = paletteOverrides().find(pix);
  if (it != paletteOverrides().end()) return it->second;
  return pix.substr(0, pix.size() - 4) + ".PAL";
}

}  // namespace

int writePreviews(const Registry& registry, const std::string& dir) {
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const auto& [name, bytes] : registry.members()) {
    if (name.size() < 5 || name.substr(name.size() - 4) != ".PIX") continue;
    int width = 0, height = 0;
    if (bytes.size() == 64000) {
      width = 320, height = 200;
    } else if (bytes.size() == 65536) {
      width = 256, height = 256;
    } else {
      continue;
    }
    std::string pal = paletteFor(name);
    if (!registry.has(pal) || registry.member(pal).size() != 768) continue;
    std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
    if (writePng(path, width, height, indexedToRgb(bytes, registry.member(pal)))) {
      ++written;
    } else {
      std::fprintf(stderr, "lumenf-content: cannot write the preview %s\n", path.c_str());
    }
  }
  return written;
}

}  // namespace content
