// The three modules of the show: NDTIT2.MOD (intro), MAIN2.MOD (main part)
// and SKMOTION.MOD (credits), composed section by section along the timeline.
#pragma once

#include <vector>

#include "content/music_compose.h"
#include "content/registry.h"

namespace content {

std::vector<Section> introSong();
std::vector<Section> mainSong();
std::vector<Section> creditsSong();

Bytes introModule();
Bytes mainModule();
Bytes creditsModule();

// Adds the three modules as archive members.
void addMusicModules(Registry& registry);

}  // namespace content
