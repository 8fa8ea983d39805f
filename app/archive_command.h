// `lumenf archive list FILE | extract FILE NAME|--all DIR | verify FILE`:
// the archive appended to lumenf.exe, read on the host.
#pragma once

namespace app {

// argv[0] is "archive". Returns the process exit status.
int archiveCommand(int argc, char** argv);

}  // namespace app
