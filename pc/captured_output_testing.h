// An output sink for tests: what the programs wrote to standard output and
// the machine's messages, kept as text.
#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc::testing {

class CapturedOutput : public OutputSink {
 public:
  void standardOutput(std::string_view utf8) override { out.append(utf8); }
  void message(std::string_view line) override { messages.append(line).append("\n"); }
  std::string out;
  std::string messages;
};

}  // namespace pc::testing
