#include "content/generators.h"

namespace content {

// One line per generator (declared in its own header).
void addAllContent(Registry& registry) { (void)registry; }

}  // namespace content
