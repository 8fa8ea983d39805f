// Build-time tool: writes the credits part's stored data as a C++ include
// (four byte arrays) for the credits program.
//
//   lumenf_credits_data OUT.inc
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "content/credits_data.h"

namespace {

// Writes one array definition, 24 numbers to a line; the comma after the last number is valid in
// an initialiser.
void array(std::ofstream& out, const char* name, const content::Bytes& bytes) {
  out << "constexpr uint8_t " << name << "[" << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n";
    // Without the conversion the stream would print a byte as a character: 65 would come out as A.
    out << unsigned(bytes[i]) << ",";
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumenf_credits_data OUT.inc\n");
    return 2;
  }
  try {
    // The output is built under a temporary name and renamed at the end, so a run that stops early
    // leaves no half-written include under the final name.
    std::string path = argv[1], temp = path + ".tmp";
    {
      // The inner block closes this stream before the rename.
      std::ofstream out(temp, std::ios::trunc);
      array(out, "kPalette", content::creditsPalette());
      array(out, "kFont", content::creditsFont());
      array(out, "kWords", content::creditsWordBitmaps());
      array(out, "kText", content::creditsTextStream());
      if (!out) {
        std::fprintf(stderr, "lumenf_credits_data: cannot write %s\n", temp.c_str());
        return 1;
      }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "lumenf_credits_data: cannot write %s\n", path.c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumenf_credits_data: %s\n", e.what());
    return 1;
  }
}
