// Reading and replacing C:\LUMENF.CFG over a DOS file layer: the setup's
// own files through the virtual DOS, and --autoplay's through the same
// host file layer before the machine starts, so both recover a record left
// in the temporary file, refuse the same values, and never write through a
// link planted in the C: folder. `Files` has the calls of pc::Dos: open
// (mode letters), create, read, write, close, remove and rename, with
// negative results for errors.
#pragma once

#include <string>

#include "setup/config.h"
#include "setup/sound_limits.h"

namespace setup {

inline constexpr const char* kConfigFile = "C:\\LUMENF.CFG";
inline constexpr const char* kConfigTemp = "C:\\LUMENFCF.TMP";

// What the setup starts from without a usable record: no device chosen,
// 16000 Hz, viscosity 2 (the detection then sets port, IRQ and DMA).
inline SetupConfig freshConfig() {
  SetupConfig c;
  c.device = 8;
  c.rate = 16000;
  c.viscosity = 2;
  return c;
}

template <class Files>
bool writeWholeFile(Files& files, const std::string& name, const void* data, size_t size) {
  const int handle = files.create(name);
  if (handle < 0) return false;
  const bool written = files.write(handle, data, uint32_t(size)) == int32_t(size);
  const bool closed = files.close(handle) == 0;
  return written && closed;
}

// A run that died between removing the old record and renaming the new one
// leaves only the complete temporary file: it is the configuration then.
template <class Files>
bool recoverConfigRecord(Files& files, ConfigRecord& record) {
  const int handle = files.open(kConfigTemp, "rb");
  if (handle < 0) return false;
  uint8_t extra = 0;
  const bool whole =
      files.read(handle, record.data(), kConfigRecordSize) == int32_t(kConfigRecordSize) &&
      files.read(handle, &extra, 1) == 0;
  files.close(handle);
  return whole && files.rename(kConfigTemp, kConfigFile) == 0;
}

// True when a record was found (a short or failed read still counts; the
// missing bytes come from fallbackConfig()). A record whose settings the
// player would refuse is not used: `fault` then says what is wrong with it
// and `config` holds freshConfig() with the stored viscosity.
template <class Files>
bool readConfigRecord(Files& files, SetupConfig& config, std::string& fault) {
  fault.clear();
  ConfigRecord record{};
  size_t got = 0;
  const int handle = files.open(kConfigFile, "rb");
  if (handle >= 0) {
    const int32_t n = files.read(handle, record.data(), kConfigRecordSize);
    got = n > 0 ? size_t(n) : 0;
    files.close(handle);
  } else if (recoverConfigRecord(files, record)) {
    got = kConfigRecordSize;
  } else {
    return false;
  }
  config = decodeConfig(record.data(), got, fallbackConfig());
  fault = settingsFault(config, SerialPorts::Allowed);
  if (!fault.empty()) {
    const uint16_t viscosity = config.viscosity;
    config = freshConfig();
    config.viscosity = viscosity;
  }
  return true;
}

// Writes the record to the temporary file and renames it over the old one,
// so that a run that dies meanwhile never leaves a damaged file. False
// (the old record kept) when it cannot.
template <class Files>
bool writeConfigRecord(Files& files, const SetupConfig& config) {
  const ConfigRecord record = encodeConfig(config);
  // Whatever still has the temporary name was left by an earlier run (the
  // reading has taken a complete record from it): removed, never followed.
  files.remove(kConfigTemp);
  if (!writeWholeFile(files, kConfigTemp, record.data(), record.size())) {
    files.remove(kConfigTemp);
    return false;
  }
  if (files.rename(kConfigTemp, kConfigFile) == 0) return true;
  // DOS does not rename onto an existing name: the old record goes only
  // once the new one is complete on the disk.
  if (files.remove(kConfigFile) == 0 && files.rename(kConfigTemp, kConfigFile) == 0) return true;
  files.remove(kConfigTemp);
  return false;
}

}  // namespace setup
