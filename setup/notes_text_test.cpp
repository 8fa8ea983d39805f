// The kept line ranges of the notes file, the 80-column cut, line ends, and
// the colour rule; very large and random inputs stay bounded.
#include "setup/notes_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace setup {
namespace {

std::string numberedLines(int count, const char* eol = "\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "  line " + std::to_string(i) + eol;
  return text;
}

// The 144 lines are 2 header lines, 87 from the first range, 39 from the second and 16 from the
// third.
TEST(NotesText, KeptRangesOfAFullFile) {
  const std::vector<std::string> lines = readNotes(numberedLines(300));
  ASSERT_EQ(lines.size(), kMaxNotesLines);
  EXPECT_EQ(lines[0], notesHeaderLines()[0]);
  EXPECT_EQ(lines[1], " ");
  // Lines 64-150, then 169-207, then 245-260.
  EXPECT_EQ(lines[2], "  line 64");
  EXPECT_EQ(lines[2 + 86], "  line 150");
  EXPECT_EQ(lines[2 + 87], "  line 169");
  EXPECT_EQ(lines[2 + 87 + 38], "  line 207");
  EXPECT_EQ(lines[2 + 87 + 39], "  line 245");
  EXPECT_EQ(lines[143], "  line 260");
}

TEST(NotesText, AHundredLineFileGivesEmptyLinesForTheRest) {
  const std::vector<std::string> lines = readNotes(numberedLines(100));
  ASSERT_EQ(lines.size(), kMaxNotesLines);
  for (int n = 64; n <= 100; ++n) EXPECT_EQ(lines[size_t(n - 62)], "  line " + std::to_string(n));
  for (size_t i = 39; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
}

TEST(NotesText, LineEndsCutsAndEndOfText) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    const std::vector<std::string> lines = readNotes(numberedLines(70, eol));
    EXPECT_EQ(lines[2], "  line 64") << int(eol[0]);
    EXPECT_EQ(lines[8], "  line 70") << int(eol[0]);
    EXPECT_EQ(lines[9], "");
  }
  std::string text = numberedLines(63) + std::string(10000, 'x') + "\nlast without end";
  std::vector<std::string> lines = readNotes(text);
  EXPECT_EQ(lines[2], std::string(80, 'x'));
  EXPECT_EQ(lines[3], "last without end");
  // Ctrl-Z ends a DOS text file.
  lines = readNotes(numberedLines(64) + "  line 65\x1A" + "  line 66\n");
  EXPECT_EQ(lines[3], "  line 65");
  EXPECT_EQ(lines[4], "");
}

TEST(NotesText, ReadingStopsAfterLine260WhateverFollows) {
  NotesReader reader;
  const std::string head = numberedLines(260);
  reader.feed(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  EXPECT_TRUE(reader.done());
  const std::string more(1 << 20, 'y');
  reader.feed(reinterpret_cast<const uint8_t*>(more.data()), more.size());
  EXPECT_EQ(reader.finish()[143], "  line 260");
}

// Pieces of 1 to 7 bytes often split a CR LF pair, so the reader has to remember the CR from one
// `feed` to the next.
TEST(NotesText, PiecesOfAnySizeGiveTheSameLines) {
  std::mt19937 random(65);
  std::string text;
  for (int i = 0; i < 400; ++i) {
    // Lengths run from 0 to 119, which covers empty lines as well as lines beyond the 80-character
    // cut.
    text += std::string(random() % 120, char('a' + random() % 26));
    text += (random() % 3 == 0) ? "\r\n" : (random() % 2 ? "\n" : "\r");
  }
  const std::vector<std::string> whole = readNotes(text);
  NotesReader reader;
  for (size_t at = 0; at < text.size();) {
    // At least one byte is taken each time, so the loop ends, and the last piece shrinks to what
    // is left.
    const size_t n = std::min<size_t>(1 + random() % 7, text.size() - at);
    reader.feed(reinterpret_cast<const uint8_t*>(text.data() + at), n);
    at += n;
  }
  EXPECT_EQ(reader.finish(), whole);
}

TEST(NotesText, RandomBytesGiveBoundedLines) {
  std::mt19937 random(66);
  for (int i = 0; i < 50; ++i) {
    std::string text(random() % 40000, '\0');
    // Extra line feeds make many short lines; a random Ctrl-Z can end the text early, and the
    // result must still be padded to full length.
    for (char& c : text) c = char(random() % 8 == 0 ? '\n' : random());
    const std::vector<std::string> lines = readNotes(text);
    ASSERT_EQ(lines.size(), kMaxNotesLines);
    for (const std::string& line : lines) ASSERT_LE(line.size(), kNotesLineWidth);
  }
}

TEST(NotesColour, Rule) {
  const std::string heading =
      "\xC3" + std::string(28, '\xC4') + " Sound settings " + std::string(20, '\xC4');
  // The title starts at index 30, so index 35 is the blank between its two words. Moving or
  // rewording the title could put a letter there and turn the heading into a plain rule.
  ASSERT_EQ(heading[35], ' ');
  const std::string rule = "\xC3" + std::string(60, '\xC4');
  const struct {
    std::string line;
    uint8_t attribute;
  } cases[] = {
      {" A remark", 0x08},
      {"  Body text", 0x03},
      {"Body at column one", 0x03},
      {heading, 0x0E},
      {rule, 0x03},
      {"\xC3 short", 0x0E},
      {" \xC3 indented rule", 0x08},
      {"", 0},
      {"     ", 0},
      {notesHeaderLines()[0], 0x08},
      {notesHeaderLines()[1], 0},
  };
  for (const auto& c : cases) EXPECT_EQ(notesLineAttribute(c.line), c.attribute) << c.line;
}

}  // namespace
}  // namespace setup
