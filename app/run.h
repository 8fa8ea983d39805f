// One run of the virtual PC for the `lumenf` command: the machine and its
// host side built from the options, the program started, its status word
// turned into the exit status.
#pragma once

#include "app/options.h"
#include "host/host.h"

namespace app {

// Exit statuses besides the program's own exit code.
constexpr int kExitBadOptions = 2;
constexpr int kExitHostQuit = 3;  // a wait that can never end, no such program
constexpr int kExitOutputFailed = host::kExitOutputFailed;  // 4: an output not written
constexpr int kExitInterrupted = 130;                       // Ctrl-C in the terminal

int run(const Options& options);

}  // namespace app
