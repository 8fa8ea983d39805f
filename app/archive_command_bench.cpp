// Writing the archive, and opening it and reading its directory on the host
// (the path `lumenf archive list` takes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/archive_command.h"
#include "content/archive_writer.h"

namespace {

// Builds a registry with the table's names but made-up contents: 768 bytes for a .PAL member and
// 40000 for the others.
content::Registry shippedShape() {
  content::Registry r;
  for (const std::string& name : content::tableOfContents()) {
    if (name == content::kLoaderName) continue;  // the launcher image's own entry
    r.addMember(name, content::Bytes(name.ends_with(".PAL") ? 768 : 40000, 0x5A));
  }
  return r;
}

// The registry is built outside the loop, so the timing covers writeArchive alone.
void BM_WriteArchive(benchmark::State& state) {
  const content::Registry r = shippedShape();
  for (auto _ : state) benchmark::DoNotOptimize(content::writeArchive(r).data());
}
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond);

// The file is written once before the loop; each pass then opens it, checks the directory and
// formats the listing.
void BM_OpenAndReadDirectory(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lumenf-bench-" + std::to_string(getpid()) + ".exe"))
                               .string();
  const content::Bytes exe = content::writeArchive(shippedShape());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first pass.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
  std::string a0 = "archive", a1 = "list", a2 = path;
  char* argv[] = {a0.data(), a1.data(), a2.data()};
  for (auto _ : state) {
    // New streams on each pass keep the output from piling up.
    std::ostringstream out, err;
    benchmark::DoNotOptimize(app::archiveCommand(3, argv, out, err));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenAndReadDirectory)->Unit(benchmark::kMicrosecond);

}  // namespace
