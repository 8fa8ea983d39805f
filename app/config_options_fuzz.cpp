// libFuzzer target: C:\LUMENF.CFG (or the record an interrupted write left
// in C:\LUMENFCF.TMP) of any bytes, with any BLASTER and ULTRASND, through
// the setup's reading and the options file it writes, into the player's
// parser and the credits part's argument. Whatever the bytes, the player
// must take the options file and the credits a viscosity it knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "credits/credits.h"
#include "player/options.h"
#include "setup/config_store.h"
#include "setup/options_file.h"
#include "setup/sound_env.h"

namespace {

// C: as a map of names to bytes, with the calls the record's reading makes.
class MemoryFiles {
 public:
  std::map<std::string, std::string> files;
  int open(const std::string& name, const std::string&) {
    if (!files.count(name)) return -2;
    handles_[next_] = {name, 0};
    return next_++;
  }
  int create(const std::string& name) {
    files[name].clear();
    return open(name, "w");
  }
  int32_t read(int handle, void* dest, uint32_t bytes) {
    auto& [name, at] = handles_.at(handle);
    const std::string& f = files[name];
    const size_t n = std::min<size_t>(bytes, f.size() - std::min(at, f.size()));
    f.copy(static_cast<char*>(dest), n, at);
    at += n;
    return int32_t(n);
  }
  int32_t write(int handle, const void* source, uint32_t bytes) {
    auto& [name, at] = handles_.at(handle);
    files[name].append(static_cast<const char*>(source), bytes);
    return int32_t(bytes);
  }
  int close(int handle) { return handles_.erase(handle) ? 0 : -6; }
  int remove(const std::string& name) { return files.erase(name) ? 0 : -2; }
  int rename(const std::string& from, const std::string& to) {
    if (!files.count(from) || files.count(to)) return -5;
    files[to] = files[from];
    files.erase(from);
    return 0;
  }

 private:
  std::map<int, std::pair<std::string, size_t>> handles_;
  int next_ = 5;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Byte 0: where the record lies; bytes 1-2: the lengths of BLASTER and
  // ULTRASND, taken from the end; the rest is the record.
  const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t blasterSize = std::min<size_t>(data[1] % 32, bytes.size());
  const size_t ultrasndSize = std::min<size_t>(data[2] % 32, bytes.size() - blasterSize);
  setup::SoundEnvironment env;
  env.blaster = bytes.substr(bytes.size() - blasterSize);
  env.ultrasnd = bytes.substr(bytes.size() - blasterSize - ultrasndSize, ultrasndSize);
  const std::string record = bytes.substr(0, bytes.size() - blasterSize - ultrasndSize);

  MemoryFiles files;
  if (data[0] & 1) files.files[setup::kConfigFile] = record;
  if (data[0] & 2) files.files[setup::kConfigTemp] = record;
  setup::SetupConfig config;
  std::string fault;
  // As the setup's start does: a refused record, or none, goes through the
  // detection.
  const bool found = setup::readConfigRecord(files, config, fault);
  if (!found) config = setup::freshConfig();
  if (!found || !fault.empty()) setup::detectSound(env, config);
  // The setup would pass on what the player refuses.
  if (!setup::settingsFault(config, setup::SerialPorts::Allowed).empty()) std::abort();

  const std::string text = setup::optionsText(config, setup::ModuleOffsets{});
  std::string error;
  const auto options = player::parseOptions(text, "C:\\LUMENF.MXO", error);
  if (!options || options->programs.size() != 3) std::abort();
  const credits::Pacing pacing = credits::pacingFor(options->programs[2].args);
  if (pacing.window < 1 || pacing.count < 1) std::abort();
  // The record written back is the one read.
  if (setup::writeConfigRecord(files, config)) {
    setup::SetupConfig again;
    if (!setup::readConfigRecord(files, again, fault) || !(again == config)) std::abort();
  }
  return 0;
}
