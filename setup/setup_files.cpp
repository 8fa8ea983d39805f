/*
 * Passes the configuration record on to its store and writes the options file, which also serves
 * as the trial write for the disk test.
 */
#include "setup/setup_files.h"

namespace setup {

bool readConfig(pc::Dos& dos, SetupConfig& config, std::string& fault) {
  return readConfigRecord(dos, config, fault);
}

bool writeConfig(pc::Dos& dos, const SetupConfig& config) { return writeConfigRecord(dos, config); }

bool diskTest(pc::Dos& dos) {
  const std::string text = std::string(kOptionsHeader) + "\r\n\r\n";
  const bool ok = writeWholeFile(dos, kOptionsFile, text.data(), text.size());
  // Also removes the options of an earlier run, so writeOptions has to come after this test.
  dos.remove(kOptionsFile);
  return ok;
}

bool writeOptions(pc::Dos& dos, const SetupConfig& config, const ModuleOffsets& offsets) {
  const std::string text = optionsText(config, offsets);
  return writeWholeFile(dos, kOptionsFile, text.data(), text.size());
}

}  // namespace setup
