// Standard output: the text screen through the BIOS teletype while the
// display is in text mode, and always the machine's output sink in UTF-8.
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
  if (OutputSink* sink = machine.outputSink()) sink->standardOutput(cp437ToUtf8(bytes));
}

}  // namespace pc
