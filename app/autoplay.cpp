#include "app/autoplay.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "setup/config.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The virtual DOS matches names without regard to case, so an existing
// "lumenf.cfg" counts as the configuration too.
bool hasConfiguration(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    if (name == "LUMENF.CFG") return true;
  }
  return false;
}

}  // namespace

bool prepareAutoplay(const std::string& driveC, std::string& dosArgs, std::string& error) {
  // Any argument without "?" or "h" lets the setup skip its screens once a
  // configuration exists.
  dosArgs = "autoplay";
  const fs::path folder(driveC);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    error = "C: folder " + driveC + ": cannot be created";
    return false;
  }
  if (hasConfiguration(folder)) return true;

  setup::SetupConfig config;
  config.device = 0;  // Stereo SoundBlaster 16
  config.rate = 44000;
  config.port = 0x220;
  config.irq = 7;
  config.dma = 1;
  config.viscosity = 2;
  const setup::ConfigRecord record = setup::encodeConfig(config);

  // Written beside the final name and renamed, so that an interrupted run
  // never leaves a damaged configuration behind.
  const fs::path temp = folder / "LUMENFCF.TMP";
  const fs::path target = folder / "LUMENF.CFG";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      error = target.string() + ": cannot write the default configuration";
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = target.string() + ": cannot write the default configuration";
    return false;
  }
  return true;
}

}  // namespace app
