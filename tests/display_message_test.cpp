// A run that asks for a window where none can be opened: one message in our
// own words that names the display it tried, nothing from the libraries.
#include <gtest/gtest.h>

#include "tests/lumenf_process.h"

namespace wholerun {
namespace {

TEST(DisplayMessage, NamesTheDisplayThatCouldNotBeOpened) {
  if (lumenfPath().empty()) GTEST_SKIP() << "build/lumenf is not built (LUMENF_BUILD_DIR)";
  struct Case {
    std::vector<std::string> env;
    std::string says;
  };
  // spawnLumenf() drops an inherited DISPLAY before it adds these entries, so only the second case
  // has an X display to try.
  const Case cases[] = {
      {{"XDG_RUNTIME_DIR="}, "DISPLAY and WAYLAND_DISPLAY are not set"},
      {{"XDG_RUNTIME_DIR=", "DISPLAY=:55"}, "cannot open the X display :55"},
      {{"XDG_RUNTIME_DIR=", "WAYLAND_DISPLAY=wayland-9"},
       "cannot reach the Wayland display wayland-9: XDG_RUNTIME_DIR is not set"},
      {{"XDG_RUNTIME_DIR=/nonexistent-lumenf", "WAYLAND_DISPLAY=wayland-9"},
       "cannot open the Wayland display wayland-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Scratch scratch;
    std::vector<std::string> args = scratch.folderOptions();
    // There is no --headless here, so the run has to try for a window.
    args.insert(args.end(), {"--program", "testwait.exe", "--", "10"});
    std::vector<std::string> env = c.env;
    env.push_back("SDL_VIDEODRIVER=");
    if (c.env.size() == 1) env.push_back("WAYLAND_DISPLAY=");
    RunResult r = runLumenf(args, scratch, env);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << "a library's own line: " << r.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.err.rfind("lumenf: ", 0), 0u) << r.err;
    // The first newline must be the last character. An empty text would pass, because size() - 1
    // wraps round to npos, but the searches above already fail on it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

}  // namespace
}  // namespace wholerun
