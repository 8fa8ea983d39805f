// lumenf in the browser: the page's URL options become the command line of
// the native `lumenf` (same options, same run), with the game folder the
// page preloads and the C: and user folders the page keeps in IndexedDB.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "host/web/page_bridge.h"
#include "host/web/page_options.h"

namespace {

// Folders of the page's file system (page.js mounts /persist on IndexedDB
// and preloads /game before main runs).
constexpr const char* kGameDir = "/game";
constexpr const char* kUserDir = "/persist/user";
constexpr const char* kDriveC = "/persist/c";
constexpr const char* kRecordDir = "/record";

bool parse(std::vector<std::string> args, app::Options& options, std::string& error) {
  args.insert(args.begin(), "lumenf");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return app::parseOptions(int(args.size()), argv.data(), options, error);
}

// Whether this build's command line has --start (the viewer's option).
bool commandLineHasStart() {
  app::Options probe;
  std::string error;
  return parse({"--start", "planet"}, probe, error);
}

}  // namespace

int main() {
  host::web::PageCommand page =
      host::web::pageCommand(host::web::pageQuery(), commandLineHasStart());
  for (const std::string& w : page.warnings) std::fprintf(stderr, "lumenf: %s\n", w.c_str());

  std::vector<std::string> args{"--game-dir", kGameDir,    "--user-dir",
                                kUserDir,     "--drive-c", kDriveC};
  // The machine keeps its one clock in every mode: the page paces it
  // (host/web/web_pacer.h) unless it runs deterministic, headless.
  if (page.deterministic) {
    args.push_back("--record");
    args.push_back(kRecordDir);
  }
  args.insert(args.end(), page.args.begin(), page.args.end());

  app::Options options;
  std::string error;
  int status;
  if (!parse(args, options, error)) {
    std::fprintf(stderr, "lumenf: %s\n", error.c_str());
    status = app::kExitBadOptions;
  } else {
    status = app::run(options);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  host::web::pageFinished(status);
  return status;
}
