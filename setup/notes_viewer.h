// The notes viewer: the kept passages of LUMENF.NFO below the menu screen,
// reached by a slide down, scrolled with inertia under a keyboard handler of
// its own, left by a slide back up.
#pragma once

#include "setup/setup_state.h"

namespace setup {

// Reads LUMENF.NFO from the current directory into state.notesLines (the
// two header lines alone when it does not open); notesPos := 800.
void loadNotes(SetupState& state);
void drawNotesLine(SetupState& state, int k);  // k = 1 ... notesLines.size()
void showNotes(SetupState& state);

}  // namespace setup
