// Chapters of the show: every program that shows something of its own
// (launcher, setup, credits) and every effect slot of the two show programs
// that have slots (intro, main part). A run learns them from its trace as it
// goes: a program's "start" event and a program's "slot" event begin a
// chapter, whose first frame is the next frame handed to the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace host {

struct Chapter {
  std::string key;     // what --start takes: "planet", "title-water", "credits"
  std::string alias;   // "main:9", "intro:1"; empty for a program chapter
  std::string title;   // as the trace names it: "title water"
  uint64_t frame = 0;  // first frame shown in it
  pc::Time time = 0;   // virtual time of that frame
  friend bool operator==(const Chapter&, const Chapter&) = default;
};

// The chapters of one run in order, and where it ended.
struct ChapterTable {
  std::vector<Chapter> chapters;
  uint64_t endFrame = 0;  // frames shown in all (the last frame's number + 1)
  pc::Time endTime = 0;   // virtual time of the last frame
  friend bool operator==(const ChapterTable&, const ChapterTable&) = default;
};

// "title water" -> "title-water": lower case, blanks and underscores as '-'.
std::string chapterKey(std::string_view name);

// Every chapter key and alias the show has, in show order, with the part
// aliases "intro" and "main" (the part's first slot).
const std::vector<std::string>& knownChapterNames();

// Where --start goes: a chapter (by key or alias), a virtual time, or a frame.
struct StartPoint {
  // NextChapter: whichever chapter begins next (the window's F10).
  enum class Kind { Chapter, Time, Frame, NextChapter } kind = Kind::Time;
  std::string chapter;  // a key or alias, normalised by chapterKey
  pc::Time time = 0;
  uint64_t frame = 0;
  std::string text;  // as given, for messages
  // True when `chapter` names `c` ("intro"/"main" name their first slot).
  bool names(const Chapter& c) const;
};
// "planet", "Rubber Figures", "main:9", "4:30", "1:02:03", "95.5" (seconds).
// False with a message naming what is wrong.
bool parseStartPoint(std::string_view text, StartPoint& out, std::string& error);

// "4:30" for 270 s, "1:02:03" from an hour on (seconds truncated).
std::string clockText(pc::Time time);

// Follows a run's trace lines and frames and builds its chapter table.
class ChapterTracker {
 public:
  // Feed every trace line (before the frame sinks see the next frame).
  void traceLine(std::string_view json);
  // Feed every frame; a chapter begun since the last frame starts here.
  // Returns the chapter that starts with this frame, if any.
  const Chapter* frame(const pc::FrameInfo& info);
  const ChapterTable& table() const { return table_; }
  // The chapter the last frame belongs to (null before the first).
  const Chapter* current() const;
  // The chapter the given frame belongs to (null before the first).
  const Chapter* chapterAt(uint64_t frame) const;
  // The innermost show program's part ("intro", "main part", "credits"...).
  const std::string& part() const { return part_; }

 private:
  ChapterTable table_;
  std::vector<Chapter> pending_;  // begun, waiting for their first frame
  std::vector<std::string> programs_;
  std::string part_;
};

// The table as text (the chapter cache) and back. parse is false with a
// message when the text is not such a table.
std::string formatChapterTable(const ChapterTable& table);
bool parseChapterTable(std::string_view text, ChapterTable& out, std::string& error);

// The --list output: "0:00  title-water      intro:1" lines, then the end.
std::string chapterListText(const ChapterTable& table);

// One field of a flat JSON object line: a string or an integer value.
std::optional<std::string> jsonStringField(std::string_view json, std::string_view key);
std::optional<int64_t> jsonIntField(std::string_view json, std::string_view key);

}  // namespace host
