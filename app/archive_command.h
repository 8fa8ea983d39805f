// `lumenf archive list FILE | extract FILE NAME|--all DIR | verify FILE`:
// the archive appended to lumenf.exe, read on the host.
#pragma once

#include <ostream>

namespace app {

// argv[0] is "archive". Returns the process exit status.
int archiveCommand(int argc, char** argv);

// The same, writing listings to `out` and messages to `err`: 0 done, 1 a bad
// or unreadable file (the message names it and what is wrong), 2 bad
// arguments (the usage text).
int archiveCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
