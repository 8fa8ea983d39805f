// The host folders of a run: the installed game folder (read only), the
// user's overlay of it and the C: folder, by default under the XDG data
// folder ($XDG_DATA_HOME/lumenflare/user and .../c, $XDG_DATA_HOME being
// ~/.local/share when unset).
#pragma once

#include <string>

#include "pc/dos/folders.h"

namespace app {

// Folder of the running lumenf binary ("" when unknown).
std::string executableFolder();

// Fills the folders not given (empty) with their defaults (the game folder:
// "game" beside the binary, else the installed share/lumenflare/game), creates the user
// and C: folders when missing, and refuses a user or C: folder that is the
// game folder (writes would land in the installation). False with a message.
bool resolveFolders(pc::DosFolders& folders, std::string& error, std::string& warning);

}  // namespace app
