/*
 * Passes program text to stdout byte for byte and writes a message as one string, adding the
 * newline itself.
 */
#include "host/console_output.h"

#include <cstdio>
#include <string>

namespace host {

void ConsoleOutput::standardOutput(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void ConsoleOutput::message(std::string_view line) {
  const std::string text = "lumenf: " + std::string(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace host
