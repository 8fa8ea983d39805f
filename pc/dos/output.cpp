// Standard output: the text screen through the BIOS teletype while the
// display is in text mode, and always the host's stdout in UTF-8, flushed
// per call so that a run that ends abruptly loses nothing already written.
#include <cstdio>

#include "pc/bios/bios.h"
#include "pc/cp437.h"
#include "pc/dos/dos_impl.h"
#include "pc/vga/vga.h"

namespace pc {

void Dos::writeStdout(const std::string& bytes) {
  Machine& machine = impl_->machine;
  machine.poll();
  if (machine.vga().mode() == 3) {
    for (char c : bytes) machine.bios().teletype(static_cast<uint8_t>(c));
  }
  std::string text = cp437ToUtf8(bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace pc
