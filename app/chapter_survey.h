// The chapter table of the keyless show (lumenf --list, the length in the
// progress line and the window title). It is found by running the show
// headless with the default configuration and no keys, in scratch folders,
// and kept in the user's cache folder under a key made of the game archive
// and of the lumenf binary, so it is surveyed once per build and game.
#pragma once

#include <string>

#include "host/chapters.h"
#include "pc/dos/folders.h"

namespace app {

// The cache file for this game folder and binary ("" when there is no
// cache folder: neither XDG_CACHE_HOME nor HOME is set).
std::string chapterCachePath(const std::string& gameFolder);

// The table from the cache. False when there is none (or it is unreadable).
bool cachedShowChapters(const std::string& gameFolder, host::ChapterTable& out);

// Runs the keyless show to find the table (about a minute of host time at
// most) and stores it in the cache. False with a message.
bool surveyShowChapters(const std::string& gameFolder, host::ChapterTable& out, std::string& error);

}  // namespace app
