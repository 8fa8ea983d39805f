// Window screenshots: the 4:3 picture as the window shows it (scaled, without
// the notes drawn over it), as a true-colour PNG named for the chapter and
// the frame, in the user's pictures folder.
#pragma once

#include <cstdint>
#include <string>

#include "host/sharp_scaler.h"

namespace host {

// $XDG_PICTURES_DIR, else XDG_PICTURES_DIR in the user-dirs.dirs file of
// $XDG_CONFIG_HOME (~/.config) when that folder exists, else "." (the
// current directory).
std::string picturesFolder();

// "lumenflare-planet-016512.png" in `folder`; "-2", "-3"... before ".png"
// when the name is taken. An empty chapter leaves it out.
std::string screenshotPath(const std::string& folder, const std::string& chapter, uint64_t frame);

// Writes `picture` to `path`. False with a message naming the file.
bool writeScreenshot(const std::string& path, const ArgbPicture& picture, std::string& error);

}  // namespace host
