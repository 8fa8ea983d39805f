// lumenf: boots the virtual PC and runs the show (see --help).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/archive_command.h"
#include "app/help.h"
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  // A reader of our stdout that goes away (lumenf ... | head) must not end
  // the run before its captures are complete; the writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file size limit (ulimit -f) a write fails with EFBIG instead of
  // killing the run, and is reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc >= 2 && std::strcmp(argv[1], "archive") == 0)
    return app::archiveCommand(argc - 1, argv + 1);
  app::Options options;
  std::string error;
  if (!app::parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lumenf: %s (see lumenf --help)\n", error.c_str());
    return app::kExitBadOptions;
  }
  if (options.help) {
    std::fputs(app::helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(app::versionText().c_str(), stdout);
    return 0;
  }
  return app::run(options);
}
