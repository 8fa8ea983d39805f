// The setup's files on drive C: the configuration record, the options file
// and the disk test, through the virtual DOS. Every operation's status is
// tested; none ends the program by itself.
#pragma once

#include <string>

#include "pc/dos/dos.h"
#include "setup/config.h"
#include "setup/config_store.h"
#include "setup/options_file.h"

namespace setup {

inline constexpr const char* kOptionsFile = "C:\\LUMENF.MXO";

// True when the file opens; a short or failed read still counts as found
// (the fields it does not supply come from fallbackConfig()). Without the
// file, a complete record left in the temporary file by an interrupted
// writeConfig is taken (and renamed into place). A record the player would
// refuse sets `fault` (see readConfigRecord).
bool readConfig(pc::Dos& dos, SetupConfig& config, std::string& fault);
// Writes the record to a temporary file in C:\ and renames it over the old
// one, so that a run that dies meanwhile never leaves a damaged file. False
// (nothing changed) when it cannot.
bool writeConfig(pc::Dos& dos, const SetupConfig& config);
// Creates the options file with the header line and an empty line, then
// deletes it: false when any step of the writing failed.
bool diskTest(pc::Dos& dos);
// Creates or overwrites the options file; false when it could not.
bool writeOptions(pc::Dos& dos, const SetupConfig& config, const ModuleOffsets& offsets);

}  // namespace setup
