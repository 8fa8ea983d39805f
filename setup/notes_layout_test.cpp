// The shipped LUMENF.NFO as the notes viewer shows it: the kept ranges hold
// the passages worth reading, with headings and rules in their colours.
#include <gtest/gtest.h>

#include <string>

#include "content/nfo.h"
#include "setup/notes_text.h"

namespace setup {
namespace {

std::string shown(const content::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(NotesLayout, KeptRangesHoldTheSections) {
  const content::Bytes file = content::nfoBytes();
  const std::vector<std::string> lines = readNotes(shown(file));
  ASSERT_EQ(lines.size(), kMaxNotesLines);
  std::vector<std::string> headings;
  int rules = 0;
  for (const std::string& line : lines) {
    ASSERT_LE(line.size(), kNotesLineWidth);
    const uint8_t attribute = notesLineAttribute(line);
    if (attribute == 0x0E) {
      std::string title;
      for (char c : line) {
        if (c >= 'A' && c <= 'Z') title += c;
      }
      headings.push_back(title);
    }
    if (!line.empty() && uint8_t(line[0]) == 0xC3 && attribute == 0x03) ++rules;
  }
  // Every kept passage starts with a heading; the skipped ones hold the rest.
  EXPECT_EQ(headings, (std::vector<std::string>{"WHATTHISIS", "RUNNINGTHEDEMO", "KEYS",
                                                "THESOUNDSETTINGS", "WHATITSTANDSON"}));
  EXPECT_GE(rules, 10);
  EXPECT_EQ(notesLineAttribute(lines[3]), 0x0E) << "line 64 opens with a heading";
  EXPECT_EQ(notesLineAttribute(lines[2 + 87 + 1]), 0x0E) << "line 169 opens a section";
  EXPECT_EQ(notesLineAttribute(lines[2 + 87 + 39 + 1]), 0x0E) << "line 245 opens a section";
  // The passages name what the demo stands on and how it is controlled.
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* word : {"SDL2", "libxmp", "libpng", "FreeType", "DejaVu", "console-setup",
                           "BLASTER", "ULTRASND", "Esc", "Space", "make run", "--autoplay"}) {
    EXPECT_NE(all.find(word), std::string::npos) << word;
  }
  // Remarks (dark grey) and body text (cyan) both appear.
  int remarks = 0, body = 0;
  for (const std::string& line : lines) {
    remarks += notesLineAttribute(line) == 0x08;
    body += notesLineAttribute(line) == 0x03 && uint8_t(line[0]) != 0xC3;
  }
  EXPECT_GE(remarks, 5);
  EXPECT_GE(body, 60);
}

TEST(NotesLayout, FileLinesEndInCrLfAndFitTheScreen) {
  const std::vector<std::string> lines = content::nfoLines();
  EXPECT_GE(lines.size(), 260u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  const content::Bytes file = content::nfoBytes();
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[file.size() - 2], '\r');
  EXPECT_EQ(file.back(), '\n');
}

}  // namespace
}  // namespace setup
