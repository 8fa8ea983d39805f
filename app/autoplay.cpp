#include "app/autoplay.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "pc/dos/files.h"
#include "setup/config_store.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The C: folder through the virtual DOS's own file layer (its name
// matching, and no write through a link), before any program owns a file.
class DriveCFiles {
 public:
  explicit DriveCFiles(const std::string& driveC) : files_(pc::DosFolders{"", "", driveC}) {}
  int open(const std::string& name, const std::string& mode) {
    return files_.open(name, mode, kOwner);
  }
  int create(const std::string& name) { return files_.create(name, kOwner); }
  int32_t read(int handle, void* dest, uint32_t bytes) { return files_.read(handle, dest, bytes); }
  int32_t write(int handle, const void* source, uint32_t bytes) {
    return files_.write(handle, source, bytes);
  }
  int close(int handle) { return files_.close(handle); }
  int remove(const std::string& name) { return files_.remove(name); }
  int rename(const std::string& from, const std::string& to) { return files_.rename(from, to); }

 private:
  static constexpr int kOwner = 0;
  pc::DosFiles files_;
};

// An entry under one of the configuration's names that is not a plain file
// (a link, a folder): the file layer neither writes through it nor removes
// it, and the message should say so.
std::string strangeEntry(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    if (name != "LUMENF.CFG" && name != "LUMENFCF.TMP") continue;
    std::error_code sc;
    if (!fs::is_regular_file(fs::symlink_status(it->path(), sc))) return it->path().string();
  }
  return {};
}

setup::SetupConfig defaultConfig() {
  setup::SetupConfig config;
  config.device = 0;  // Stereo SoundBlaster 16
  config.rate = 44000;
  config.port = 0x220;
  config.irq = 7;
  config.dma = 1;
  config.viscosity = 2;
  return config;
}

}  // namespace

bool prepareAutoplay(const std::string& driveC, std::string& dosArgs, std::string& error,
                     std::string& notice) {
  notice.clear();
  // Any argument without "?" or "h" lets the setup skip its screens once a
  // configuration exists.
  dosArgs = "autoplay";
  std::error_code ec;
  fs::create_directories(driveC, ec);
  if (!fs::is_directory(driveC, ec)) {
    error = "C: folder " + driveC + ": cannot be created";
    return false;
  }
  // The setup's own reading: a record left in the temporary file by a run
  // that was killed is the configuration.
  DriveCFiles files(driveC);
  setup::SetupConfig stored;
  std::string fault;
  if (setup::readConfigRecord(files, stored, fault) && fault.empty()) return true;

  const std::string target = (fs::path(driveC) / "LUMENF.CFG").string();
  if (!fault.empty()) notice = target + ": " + fault + "; --autoplay writes the default one";
  if (!setup::writeConfigRecord(files, defaultConfig())) {
    const std::string strange = strangeEntry(driveC);
    error = strange.empty() ? target + ": cannot write the default configuration"
                            : strange + ": not a regular file, so nothing is written through " +
                                  "it; remove it and run again";
    return false;
  }
  return true;
}

}  // namespace app
