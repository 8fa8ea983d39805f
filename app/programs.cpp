#include "app/programs.h"

// One include and one registration line per program.

namespace app {

void registerShowPrograms(pc::Dos& dos) { (void)dos; }

}  // namespace app
