/*
 * Hands one registry by reference to each content generator in turn, so the calls share and extend
 * a single collection; nothing is returned, and an exception from one generator skips those after
 * it.
 */
#include "content/generators.h"

#include "content/dots_title.h"
#include "content/intro_titles.h"
#include "content/landscape.h"
#include "content/logo.h"
#include "content/morph.h"
#include "content/music_modules.h"
#include "content/nfo.h"
#include "content/planet.h"
#include "content/plasma.h"
#include "content/rubber.h"
#include "content/shatter.h"
#include "content/waves.h"

namespace content {

// One line per generator (declared in its own header).
void addAllContent(Registry& registry) {
  addNfo(registry);
  addMusicModules(registry);
  addLogo(registry);
  addIntroTitles(registry);
  addDotsTitle(registry);
  addOrbLord(registry);
  addLandscape(registry);
  addPlanet(registry);
  addPlasma(registry);
  addRubber(registry);
  addWaves(registry);
  addMorph(registry);
}

}  // namespace content
