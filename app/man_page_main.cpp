// lumenf-man FILE: writes the manual page lumenf.1 made from --help.
#include <cstdio>
#include <fstream>

#include "app/help.h"
#include "app/man_page.h"

#ifndef LUMENF_VERSION
#define LUMENF_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumenf-man FILE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << app::manPage(app::helpText(), LUMENF_VERSION);
  // Closing flushes what is still buffered, so a full disk shows in the stream state tested next.
  // The same test catches a file that could not be opened.
  out.close();
  if (!out) {
    std::fprintf(stderr, "lumenf-man: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
