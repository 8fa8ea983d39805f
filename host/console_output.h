// The terminal as the machine's output sink: the programs' standard output
// on the host's stdout, the machine's messages on stderr as "lumenf: ...",
// each flushed at once so that a run that ends abruptly loses nothing
// already written.
#pragma once

#include <string_view>

#include "pc/machine.h"

namespace host {

class ConsoleOutput : public pc::OutputSink {
 public:
  void standardOutput(std::string_view utf8) override;
  void message(std::string_view line) override;
};

}  // namespace host
