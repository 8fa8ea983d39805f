/*
 * Takes a snapshot of the display variables and words the message for a window that cannot be
 * opened. The other functions read only that snapshot, not the environment.
 */
#include "host/display_check.h"

#include <cstdlib>

namespace host {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;  // empty counts as not set
  return std::string(value);
}

// A value from the environment, safe to print on a terminal.
std::string printable(const std::string& value) {
  std::string out;
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would compare below 0x20; the
  // casts keep it from becoming '?'.
  for (char c : value) out += (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) ? '?' : c;
  return out;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::fromProcess() {
  return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")};
}

bool waylandPossible(const DisplayEnvironment& env) {
  // An absolute WAYLAND_DISPLAY is a socket path by itself; a plain name like wayland-0 is looked
  // up in XDG_RUNTIME_DIR.
  if (env.wayland && (*env.wayland)[0] == '/') return true;
  return env.runtimeDir && (*env.runtimeDir)[0] == '/';
}

std::string noDisplayMessage(const DisplayEnvironment& env) {
  const std::string advice = "; use --headless to run without one";
  if (!env.display && !env.wayland)
    return "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)" +
           advice;
  std::string message;
  if (env.display) message = "cannot open the X display " + printable(*env.display);
  if (env.wayland) {
    if (!message.empty()) message += "; ";
    message += waylandPossible(env) ? "cannot open the Wayland display " + printable(*env.wayland)
                                    : "cannot reach the Wayland display " +
                                          printable(*env.wayland) + ": XDG_RUNTIME_DIR is not set";
  }
  return message + advice;
}

}  // namespace host
