// lumenf.1, the manual page, made from the same text as --help: the usage
// lines become the synopsis, every heading a section, every "  --option
// ARG   text" entry a tagged paragraph.
#pragma once

#include <string>

namespace app {

// roff (man macros) of `help`, for version `version`.
std::string manPage(const std::string& help, const std::string& version);

}  // namespace app
