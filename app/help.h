// The text of `lumenf --help` and `lumenf --version`.
#pragma once

#include <string>

namespace app {

std::string helpText();
std::string versionText();

}  // namespace app
