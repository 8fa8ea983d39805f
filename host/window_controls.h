// The window's own keys. They work the viewer (pause, volume, chapters,
// seeking, full screen, key list, screenshot) and never reach the machine:
// the show programs only ever see the other keys.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <optional>
#include <string>
#include <vector>

namespace host {

enum class ViewerKey {
  Pause,            // Pause, F3
  Mute,             // F4
  Back,             // F5: 10 s back
  Forward,          // F6: 10 s on
  VolumeDown,       // F7
  VolumeUp,         // F8
  PreviousChapter,  // F9
  NextChapter,      // F10
  Fullscreen,       // F11, Alt+Enter
  KeyList,          // F1
  Screenshot,       // F12
};

// The viewer key of a key press, if it is one.
std::optional<ViewerKey> viewerKeyFor(SDL_Scancode scancode, uint16_t modifiers);
// True for every key that is the viewer's (its release is swallowed too).
bool isViewerScancode(SDL_Scancode scancode);

// The F1 list, one line a key.
const std::vector<std::string>& keyListLines();

// What the run does with the keys the window does not handle itself.
class ViewerControls {
 public:
  virtual ~ViewerControls() = default;
  virtual void viewerKey(ViewerKey key) = 0;
};

}  // namespace host
