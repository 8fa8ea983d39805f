// Which display a window would go to, whether the Wayland library could
// reach one at all, and what to say when none could be opened.
#pragma once

#include <optional>
#include <string>

namespace host {

struct DisplayEnvironment {
  std::optional<std::string> display;     // DISPLAY (X11)
  std::optional<std::string> wayland;     // WAYLAND_DISPLAY
  std::optional<std::string> runtimeDir;  // XDG_RUNTIME_DIR
  static DisplayEnvironment fromProcess();
};

// The Wayland library finds its socket in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY is an absolute path; without either it cannot connect,
// and would print a line of its own trying.
bool waylandPossible(const DisplayEnvironment& env);

// The message for a window that could not be opened, naming each display
// that was set and why it failed where that is known; ends in the advice to
// run --headless.
std::string noDisplayMessage(const DisplayEnvironment& env);

}  // namespace host
