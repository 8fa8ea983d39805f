/*
 * Turns key presses into viewer actions and supplies the help text that names them. A press goes
 * through viewerKeyFor, which also weighs the modifiers, while isViewerScancode answers from the
 * scancode alone. The switch, the range test and the text are not linked, so a change to a key has
 * to be carried through them by hand.
 */
#include "host/window_controls.h"

namespace host {

std::optional<ViewerKey> viewerKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
  switch (scancode) {
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_F3:
      return ViewerKey::Pause;
    case SDL_SCANCODE_F4:
      return ViewerKey::Mute;
    case SDL_SCANCODE_F5:
      return ViewerKey::Back;
    case SDL_SCANCODE_F6:
      return ViewerKey::Forward;
    case SDL_SCANCODE_F7:
      return ViewerKey::VolumeDown;
    case SDL_SCANCODE_F8:
      return ViewerKey::VolumeUp;
    case SDL_SCANCODE_F9:
      return ViewerKey::PreviousChapter;
    case SDL_SCANCODE_F10:
      return ViewerKey::NextChapter;
    case SDL_SCANCODE_F11:
      return ViewerKey::Fullscreen;
    case SDL_SCANCODE_F1:
      return ViewerKey::KeyList;
    case SDL_SCANCODE_F12:
      return ViewerKey::Screenshot;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // KMOD_ALT holds the bits of both Alt keys, so either one will do.
      if (modifiers & KMOD_ALT) return ViewerKey::Fullscreen;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool isViewerScancode(SDL_Scancode scancode) {
  // SDL numbers F1 to F12 without a gap, so the range also takes in F2, for which viewerKeyFor has
  // no action.
  return scancode == SDL_SCANCODE_PAUSE ||
         (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12);
}

const std::vector<std::string>& keyListLines() {
  static const std::vector<std::string> lines = {
      "Keys of the window",
      "",
      "F1              this list (again: hide it)",
      "Pause, F3       pause / go on",
      "F4              sound off / on",
      "F7, F8          volume down / up (10 %)",
      "F5, F6          10 seconds back / on",
      "F9, F10         previous / next chapter",
      "F11, Alt+Enter  full screen / window",
      "F12             screenshot (pictures folder)",
      "",
      "Space           skip the running effect",
      "Esc             end the show",
  };
  return lines;
}

}  // namespace host
