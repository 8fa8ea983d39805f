#include "content/generators.h"

#include "content/music_modules.h"
#include "content/nfo.h"

namespace content {

// One line per generator (declared in its own header).
void addAllContent(Registry& registry) {
  addNfo(registry);
  addMusicModules(registry);
}

}  // namespace content
