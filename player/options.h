// The player's response file (C:\LUMENF.MXO as the setup writes it): sound
// settings, then one line per show program:
//   /v:N  FILE  /off:N  /sh:PROGRAM [arguments]
// separated by lines holding "/". Lines starting with ";" are comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player {

enum class Output { Stereo, Mono, Silence };

struct ProgramLine {
  int volume = 128;     // /v: mixing level, 128 = full scale
  std::string file;     // module file ("lumenf.exe")
  uint32_t offset = 0;  // /off: byte position of the module in the file
  std::string program;  // /sh: a registered show program, lower case
  std::string args;     // the rest of the line after the program
  int line = 0;         // line number in the response file (1-based)
};

struct PlayerOptions {
  bool noBanner = false;  // /nb
  int port = 0, irq = 0, dma = 0;
  std::string driver = "Silence";
  Output output = Output::Silence;
  int rate = 0;  // /f:, or the driver's default
  std::vector<ProgramLine> programs;
};

// The show programs a /sh: may name.
bool isShowProgram(const std::string& name);

// Parses the text of a response file. On a malformed line returns nothing
// and sets `error` to a message naming `fileName`, the line and the fault.
std::optional<PlayerOptions> parseOptions(const std::string& text, const std::string& fileName,
                                          std::string& error);

}  // namespace player
