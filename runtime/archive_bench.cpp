// Opening the archive (trailer, directory into memory) on the virtual DOS,
// and looking up every member of a 65-entry directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/pmode.h"
#include "runtime/archive.h"

namespace {

// Low byte first, the order parseArchiveTrailer expects: 0xDF73B489 goes out as 89 B4 73 DF.
void put32(std::vector<uint8_t>& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
}

// Writes a synthetic lumenf.exe into a temporary folder tree and starts a machine on it. The
// process id in the folder name keeps runs side by side apart.
struct Setup {
  Setup() {
    root = std::filesystem::temp_directory_path() /
           ("lumenf-archive-bench-" + std::to_string(getpid()));
    for (const char* d : {"game", "user", "c"}) std::filesystem::create_directories(root / d);
    // 1936 bytes of image, 65 members of 4 KiB, the directory and the trailer.
    std::vector<uint8_t> file(1936, 0);
    const int count = 65;
    for (int i = 0; i < count; ++i) file.resize(file.size() + 4096, uint8_t(i));
    uint32_t dir = uint32_t(file.size());
    for (int i = 0; i < count; ++i) {
      std::string name = "MEMBER" + std::to_string(i) + ".DAT";
      name.resize(24, '\0');
      file.insert(file.end(), name.begin(), name.end());
      // The stored distance counts back from the directory at 1936 + 65 x 4096 = 268176, so it is
      // 266240 for the first member and 4096 for the last.
      put32(file, dir - (1936 + 4096u * i));
      put32(file, 4096);
    }
    put32(file, 0xDF73B489u);
    put32(file, count);
    put32(file, count);
    // Directory and trailer together, 65 x 32 + 16 = 2096; parseArchiveTrailer refuses any other
    // value for this count.
    put32(file, count * 32 + 16);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // machine is created.
    std::ofstream(root / "game" / "lumenf.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    pc::MachineConfig config;
    config.folders = {(root / "game").string(), (root / "user").string(), (root / "c").string()};
    machine = std::make_unique<pc::Machine>(config);
  }
  ~Setup() {
    machine.reset();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unique_ptr<pc::Machine> machine;
};

void BM_ArchiveOpen(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    // A new Memory each time keeps the directory blocks allocated by openArchive from adding up in
    // one; building it is part of the measured time.
    runtime::Memory memory(s.machine->pmode().lowRegion(), s.machine->pmode().highRegion());
    runtime::Files files(*s.machine, memory);
    files.takeTransferBuffer();
    runtime::Archive archive(*s.machine, memory, files);
    if (archive.openArchive("lumenf.exe") != 1) state.SkipWithError("archive did not open");
    benchmark::DoNotOptimize(archive.entries().data());
    archive.closeArchive();
  }
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMicrosecond);

void BM_DirectoryLookupAll(benchmark::State& state) {
  Setup s;
  runtime::Memory memory(s.machine->pmode().lowRegion(), s.machine->pmode().highRegion());
  runtime::Files files(*s.machine, memory);
  runtime::Archive archive(*s.machine, memory, files);
  archive.openArchive("lumenf.exe");
  std::vector<std::string> names;
  for (int i = 0; i < 65; ++i) names.push_back("member" + std::to_string(i) + ".dat");
  for (auto _ : state) {
    // Entry i is found after i + 1 comparisons, so one pass makes 2145 nameMatch calls, with
    // lower-case names that need case folding.
    for (const std::string& n : names) benchmark::DoNotOptimize(archive.find(n));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 65);
}
BENCHMARK(BM_DirectoryLookupAll)->Unit(benchmark::kMicrosecond);

}  // namespace
