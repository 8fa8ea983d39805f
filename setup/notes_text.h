// The notes text the setup shows from LUMENF.NFO: the kept line ranges of
// the file, each line cut to 80 characters, and the colour rule that gives
// headings, rules and remarks their attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

constexpr size_t kNotesLineWidth = 80;
constexpr size_t kMaxNotesLines = 144;

// The two lines that are there even without a notes file.
std::vector<std::string> notesHeaderLines();

// Reads a text file in pieces of any size and keeps lines 64-150, 169-207
// and 245-260 (counting from 1). Lines end at LF, CR LF or a lone CR; a
// Ctrl-Z ends the text, as in DOS text files. Reading needs no more than
// one line of 80 characters at a time, whatever the file holds.
class NotesReader {
 public:
  void feed(const uint8_t* bytes, size_t size);
  // Ends the text; a file with fewer lines gives empty lines for the rest.
  // Returns the header lines followed by the kept lines (144 in all).
  std::vector<std::string> finish();
  // Nothing after line 260 is used: the caller may stop reading.
  bool done() const;

 private:
  void endLine();
  std::vector<std::string> kept_;
  std::string line_;
  uint32_t lineNumber_ = 1;  // number of the line being read
  bool pendingCr_ = false;
  bool ended_ = false;
};

// The whole text at once (tests, tools).
std::vector<std::string> readNotes(std::string_view text);

// Attribute of a notes line: 08h when the first non-blank is the line's
// second character, 0Eh when the line starts with C3h and has a blank (or
// nothing) at column 36, else 03h; 0 for a line of blanks only.
uint8_t notesLineAttribute(std::string_view line);

}  // namespace setup
