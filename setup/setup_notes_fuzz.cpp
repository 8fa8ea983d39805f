// libFuzzer target: notes files of any bytes, fed in pieces whose sizes the
// first byte chooses; the lines must come out the same as read whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/notes_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  setup::NotesReader reader;
  for (size_t at = 0; at < size; at += piece) {
    reader.feed(data + at, size - at < piece ? size - at : piece);
  }
  const auto lines = reader.finish();
  const auto whole = setup::readNotes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines != whole || lines.size() != setup::kMaxNotesLines) __builtin_trap();
  for (const auto& line : lines) {
    if (line.size() > setup::kNotesLineWidth) __builtin_trap();
    (void)setup::notesLineAttribute(line);
  }
  return 0;
}
