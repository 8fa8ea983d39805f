// Every generator of the game's data, one per file of content/, each adding
// its members to the registry. addAllContent calls them in a fixed order.
#pragma once

#include "content/registry.h"

namespace content {

void addAllContent(Registry& registry);

}  // namespace content
