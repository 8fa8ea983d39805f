#include "setup/notes_text.h"

namespace setup {

namespace {

constexpr uint32_t kLastLine = 260;

bool keptLine(uint32_t n) {
  return (n >= 64 && n <= 150) || (n >= 169 && n <= 207) || (n >= 245 && n <= kLastLine);
}

}  // namespace

std::vector<std::string> notesHeaderLines() {
  return {" Browse the text with the cursor keys, PgUp & PgDn. Press ESC or RETURN to exit", " "};
}

void NotesReader::endLine() {
  if (keptLine(lineNumber_)) kept_.push_back(line_);
  line_.clear();
  ++lineNumber_;
}

bool NotesReader::done() const { return ended_ || lineNumber_ > kLastLine; }

void NotesReader::feed(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size && !done(); ++i) {
    const uint8_t c = bytes[i];
    if (pendingCr_) {
      pendingCr_ = false;
      if (c == '\n') continue;  // the LF of a CR LF pair
    }
    if (c == 0x1A) {
      ended_ = true;
    } else if (c == '\r') {
      endLine();
      pendingCr_ = true;
    } else if (c == '\n') {
      endLine();
    } else if (line_.size() < kNotesLineWidth) {
      line_.push_back(char(c));
    }
  }
}

std::vector<std::string> NotesReader::finish() {
  // A last line without a line end still counts.
  if (!line_.empty() && lineNumber_ <= kLastLine) endLine();
  std::vector<std::string> lines = notesHeaderLines();
  lines.insert(lines.end(), kept_.begin(), kept_.end());
  lines.resize(kMaxNotesLines);
  return lines;
}

std::vector<std::string> readNotes(std::string_view text) {
  NotesReader reader;
  reader.feed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return reader.finish();
}

uint8_t notesLineAttribute(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  if (first == 1) return 0x08;
  // A heading is drawn as a rule with its title in the middle: the title's
  // blank at column 36 tells it from a plain rule. A line too short to reach
  // column 36 counts as having a blank there.
  if (uint8_t(line[0]) == 0xC3 && (line.size() < 36 || line[35] == ' ')) return 0x0E;
  return 0x03;
}

}  // namespace setup
