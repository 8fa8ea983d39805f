#include "setup/setup_files.h"

namespace setup {

namespace {

bool writeWhole(pc::Dos& dos, const std::string& name, const void* data, size_t size) {
  const int handle = dos.create(name);
  if (handle < 0) return false;
  const bool written = dos.write(handle, data, uint32_t(size)) == int32_t(size);
  const bool closed = dos.close(handle) == 0;
  return written && closed;
}

// A run that died between removing the old record and renaming the new one
// leaves only the complete temporary file: it is the configuration then.
bool recoverConfig(pc::Dos& dos, SetupConfig& config) {
  const int handle = dos.open(kConfigTemp, "rb");
  if (handle < 0) return false;
  ConfigRecord record{};
  uint8_t extra = 0;
  const bool whole =
      dos.read(handle, record.data(), kConfigRecordSize) == int32_t(kConfigRecordSize) &&
      dos.read(handle, &extra, 1) == 0;
  dos.close(handle);
  if (!whole || dos.rename(kConfigTemp, kConfigFile) != 0) return false;
  config = decodeConfig(record.data(), record.size(), fallbackConfig());
  return true;
}

}  // namespace

bool readConfig(pc::Dos& dos, SetupConfig& config) {
  const int handle = dos.open(kConfigFile, "rb");
  if (handle < 0) return recoverConfig(dos, config);
  ConfigRecord record{};
  const int32_t got = dos.read(handle, record.data(), kConfigRecordSize);
  config = decodeConfig(record.data(), got > 0 ? size_t(got) : 0, fallbackConfig());
  dos.close(handle);
  return true;
}

bool writeConfig(pc::Dos& dos, const SetupConfig& config) {
  const ConfigRecord record = encodeConfig(config);
  if (!writeWhole(dos, kConfigTemp, record.data(), record.size())) {
    dos.remove(kConfigTemp);
    return false;
  }
  if (dos.rename(kConfigTemp, kConfigFile) == 0) return true;
  // DOS does not rename onto an existing name: the old record goes only
  // once the new one is complete on the disk.
  if (dos.remove(kConfigFile) == 0 && dos.rename(kConfigTemp, kConfigFile) == 0) return true;
  dos.remove(kConfigTemp);
  return false;
}

bool diskTest(pc::Dos& dos) {
  const std::string text = std::string(kOptionsHeader) + "\r\n\r\n";
  const bool ok = writeWhole(dos, kOptionsFile, text.data(), text.size());
  dos.remove(kOptionsFile);
  return ok;
}

bool writeOptions(pc::Dos& dos, const SetupConfig& config, const ModuleOffsets& offsets) {
  const std::string text = optionsText(config, offsets);
  return writeWhole(dos, kOptionsFile, text.data(), text.size());
}

}  // namespace setup
