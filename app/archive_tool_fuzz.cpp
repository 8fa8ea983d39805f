// libFuzzer target: `lumenf archive list|verify|extract --all` on a file of
// any bytes (mostly with the trailer's magic in place, so the directory is
// reached at once). Nothing may crash, every failure is a message and
// status 1, and extraction writes only inside its folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/archive_command.h"
#include "formats/archive_format.h"

namespace {

namespace fs = std::filesystem;

int command(std::vector<std::string> words, std::string& err) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  std::ostringstream out, errors;
  const int status = app::archiveCommand(int(argv.size()), argv.data(), out, errors);
  err = errors.str();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root =
      fs::temp_directory_path() / ("lumenf-archive-tool-fuzz-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "box" / "out");
  std::vector<uint8_t> file(data, data + size);
  if (size > 0 && !(data[0] & 1) && file.size() >= formats::kArchiveTrailerSize) {
    for (int i = 0; i < 4; ++i)
      file[file.size() - formats::kArchiveTrailerSize + size_t(i)] =
          uint8_t(formats::kArchiveMagic >> (8 * i));
  }
  const fs::path archive = root / "box" / "lumenf.exe";
  {
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"archive", "list", archive.string()},
        std::vector<std::string>{"archive", "verify", archive.string()},
        std::vector<std::string>{"archive", "extract", archive.string(), "--all",
                                 (root / "box" / "out").string()}}) {
    std::string err;
    const int status = command(words, err);
    if (status != 0 && status != 1) std::abort();
    if (status == 1 && err.empty()) std::abort();  // a failure without a message
  }
  // Nothing beside the archive and the extraction folder.
  for (const auto& entry : fs::directory_iterator(root / "box"))
    if (entry.path() != archive && entry.path() != root / "box" / "out") std::abort();
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path() != root / "box") std::abort();
  return 0;
}
