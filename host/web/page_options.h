// The page's URL options as a `lumenf` command line: each known query
// parameter becomes the host option of the same meaning, its value passed
// as an argument of its own (never parsed as more options), so a URL can
// only choose what the command line offers. Unknown parameters are
// reported, not guessed at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::web {

struct PageCommand {
  std::vector<std::string> args;      // argv without argv[0]
  std::vector<std::string> warnings;  // one line per parameter not taken
  bool deterministic = false;         // the frame log goes into the page
};

// `query` is location.search with or without the leading '?'. Parameters:
//   autoplay            --autoplay
//   deterministic       --headless (the fixed cost model, as fast as it goes)
//                       and the frame log written into the page
//   frames=N            --frames N
//   start=NAME          --start NAME (where the command line has it)
//   keys=SCRIPT         --keys SCRIPT
//   mouse               --mouse
//   smooth              --smooth
//   args=TEXT           DOS arguments after --
// `hasStart` says whether this build's command line knows --start.
PageCommand pageCommand(std::string_view query, bool hasStart);

// %XX and '+' decoded; a malformed escape is kept as it stands.
std::string decodeQueryComponent(std::string_view text);

}  // namespace host::web
