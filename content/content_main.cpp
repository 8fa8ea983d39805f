// lumenf-content GAMEDIR: generates every member and writes the game folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/generators.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumenf-content GAMEDIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  content::Registry registry;
  content::addAllContent(registry);
  // Placeholder until the archive writer lands: an empty launcher image.
  std::ofstream(dir / "lumenf.exe", std::ios::binary);
  std::ofstream(dir / "LUMENF.NFO", std::ios::binary);
  return 0;
}
