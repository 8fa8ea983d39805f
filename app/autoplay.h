// --autoplay: make sure a configuration exists (writing the default one to
// the C: folder when there is none) and give the DOS argument that lets the
// setup skip its screens.
#pragma once

#include <string>

namespace app {

// driveC: host folder of C:. On success returns true and sets dosArgs to the
// argument to pass to lumenf.exe, and `notice` (else empty) when a stored
// record the player would refuse was replaced by the default one; on
// failure false with a message.
bool prepareAutoplay(const std::string& driveC, std::string& dosArgs, std::string& error,
                     std::string& notice);

}  // namespace app
