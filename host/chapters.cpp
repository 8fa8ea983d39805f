/*
 * Builds a table of chapters from a run's trace lines and frames, and turns that table and typed
 * start points from and into text. A trace event only queues a chapter in pending_; the next frame
 * stamps it with its number and time and moves it to the table, so trace lines have to arrive
 * before the frame that follows them. The two parsers at the public end, for start points and
 * tables, clear their output first and explain a false result in `error`. The JSON helpers at the
 * end serve the tracker.
 */
#include "host/chapters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace host {
namespace {

// The parts whose programs begin a chapter of their own, and the parts
// whose slots are the chapters (alias prefix).
struct PartOf {
  std::string_view program, part, slotPrefix;
};
// An empty slotPrefix means the program's start is itself a chapter. Otherwise its slots are:
// starting lumenf.004 queues nothing, and its slot 9 becomes "main:9".
constexpr PartOf kParts[] = {
    {"lumenf.exe", "launcher", ""},   {"lumenf.001", "setup", ""},
    {"lumenf.003", "intro", "intro"}, {"lumenf.004", "main part", "main"},
    {"lumenf.005", "credits", ""},
};

// Null for a program outside kParts, such as lumenf.002; callers then look at the next program
// out.
const PartOf* partOf(std::string_view program) {
  for (const PartOf& p : kParts)
    if (p.program == program) return &p;
  return nullptr;
}

// from_chars takes no sign or blank for an unsigned type and stops at the first non-digit, so the
// end check is what refuses "30x". `out` may have been written even when the result is false.
bool parseUnsigned(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "12", "12.5", "12.250": microseconds; false when malformed.
bool parseSeconds(std::string_view text, uint64_t& micros) {
  size_t dot = text.find('.');
  uint64_t whole = 0, fraction = 0;
  // The cap keeps whole * 1000000 near 10^12, far inside 64 bits. ".5" fails here because its
  // whole part is empty.
  if (!parseUnsigned(text.substr(0, dot), whole) || whole > 1000000) return false;
  if (dot != std::string_view::npos) {
    std::string_view digits = text.substr(dot + 1);
    if (digits.empty() || digits.size() > 6 || !parseUnsigned(digits, fraction)) return false;
    // Scales the digits to millionths: "5" becomes 500000 and "250" becomes 250000. More than six
    // digits were refused above, not rounded.
    for (size_t i = digits.size(); i < 6; ++i) fraction *= 10;
  }
  micros = whole * 1000000 + fraction;
  return true;
}

}  // namespace

std::string chapterKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '\t') c = '-';
    // tolower is undefined for a negative char, hence the cast.
    key += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

// parseStartPoint accepts a chapter only if it is in this list, so a new slot needs both its key
// and its alias here, spelled as chapterKey would give them.
const std::vector<std::string>& knownChapterNames() {
  static const std::vector<std::string> names = {"launcher",
                                                 "setup",
                                                 "intro",
                                                 "title-water",
                                                 "intro:1",
                                                 "spinning-zoom",
                                                 "intro:2",
                                                 "logo-warp",
                                                 "intro:3",
                                                 "main",
                                                 "melt",
                                                 "main:1",
                                                 "dots",
                                                 "main:2",
                                                 "shatter",
                                                 "main:3",
                                                 "landscape",
                                                 "main:4",
                                                 "cube",
                                                 "main:5",
                                                 "checkerboards",
                                                 "main:6",
                                                 "plasma",
                                                 "main:7",
                                                 "rubber-figures",
                                                 "main:8",
                                                 "planet",
                                                 "main:9",
                                                 "morph-and-waves-set-up",
                                                 "main:10",
                                                 "waves",
                                                 "main:11",
                                                 "morph",
                                                 "main:12",
                                                 "credits"};
  return names;
}

bool StartPoint::names(const Chapter& c) const {
  if (kind != Kind::Chapter) return false;
  // Program chapters have an empty alias; the guard keeps an empty `chapter` from matching them.
  if (chapter == c.key || (!c.alias.empty() && chapter == c.alias)) return true;
  // "intro" and "main" are accepted as start points but are no chapter's key, so they are mapped
  // to slot 1 here.
  return (chapter == "intro" && c.alias == "intro:1") || (chapter == "main" && c.alias == "main:1");
}

// The first characters decide the form: "frame:", then a leading digit for a time, then a chapter
// name. "main:9" has a colon but starts with a letter, so it is looked up as a name, and so is
// "-5", which fails there.
bool parseStartPoint(std::string_view text, StartPoint& out, std::string& error) {
  out = StartPoint{};
  out.text = std::string(text);
  if (text.empty()) {
    error = "wants a chapter, a time or a frame, not an empty value";
    return false;
  }
  // "frame:N" starts at a frame number.
  if (text.rfind("frame:", 0) == 0) {
    if (!parseUnsigned(text.substr(6), out.frame)) {
      error = "wants frame:N with a frame number, not \"" + std::string(text) + "\"";
      return false;
    }
    out.kind = StartPoint::Kind::Frame;
    return true;
  }
  if (std::isdigit(static_cast<unsigned char>(text[0]))) {
    // [[H:]M:]S[.fff]
    uint64_t total = 0;
    std::string_view rest = text;
    std::vector<std::string_view> fields;
    for (size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
      fields.push_back(rest.substr(0, colon));
      rest = rest.substr(colon + 1);
    }
    // The text after the last colon is pushed even when empty, so back() always has an element and
    // "4:" fails as an empty number.
    fields.push_back(rest);
    bool ok = fields.size() <= 3;
    for (size_t i = 0; ok && i + 1 < fields.size(); ++i) {
      uint64_t v = 0;
      // Only the leading field may pass 59: "90:00" is ninety minutes, while "1:75:00" is refused.
      ok = parseUnsigned(fields[i], v) && (i == 0 || v < 60) && v < 100000;
      // `total` ends up in minutes. For "1:02:03" it goes 1, then 1 * 60 + 2 = 62; the seconds are
      // added below, 62 * 60 + 3 = 3723 s.
      total = total * 60 + v;
    }
    uint64_t micros = 0;
    // Seconds have to stay under 60 only when a minutes field precedes them, so "95.5" alone is
    // fine and "4:60" is not.
    ok = ok && parseSeconds(fields.back(), micros) && (fields.size() == 1 || micros < 60000000);
    if (!ok) {
      error = "wants a time such as 4:30, 1:02:03 or 95.5, not \"" + std::string(text) + "\"";
      return false;
    }
    out.kind = StartPoint::Kind::Time;
    out.time = pc::Time(total * 60 * 1000000 + micros) * pc::kMicrosecond;
    return true;
  }
  // Normalising first lets "Rubber Figures" find "rubber-figures"; a colon passes through
  // unchanged, so aliases match too.
  std::string key = chapterKey(text);
  const auto& known = knownChapterNames();
  if (std::find(known.begin(), known.end(), key) == known.end()) {
    error = "wants a chapter, a time (4:30) or frame:N; \"" + std::string(text) +
            "\" is no chapter (lumenf --list shows them)";
    return false;
  }
  out.kind = StartPoint::Kind::Chapter;
  out.chapter = key;
  return true;
}

std::string clockText(pc::Time time) {
  // A negative time shows as 0:00. For 3723 s the hour form takes 3723 / 3600 = 1, 62 % 60 = 2 and
  // 3723 % 60 = 3.
  long long s = time < 0 ? 0 : (long long)(time / pc::kSecond);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

// ------------------------------------------------------------------ tracker --

void ChapterTracker::traceLine(std::string_view json) {
  std::optional<std::string> event = jsonStringField(json, "event");
  if (!event) return;
  if (*event == "start" || *event == "exit") {
    std::optional<std::string> program = jsonStringField(json, "program");
    if (!program) return;
    if (*event == "exit") {
      // Programs end innermost first.
      auto it = std::find(programs_.rbegin(), programs_.rend(), *program);
      // std::next(it).base() is the forward iterator to the very element `it` refers to. Erasing
      // from there also drops programs started inside it whose exit was not seen: with a, b, c
      // running, the exit of b leaves a. An unknown program leaves the stack alone.
      if (it != programs_.rend()) programs_.erase(std::next(it).base(), programs_.end());
    } else {
      programs_.push_back(*program);
      const PartOf* p = partOf(*program);
      if (p && p->slotPrefix.empty())
        pending_.push_back({std::string(p->part), "", std::string(p->part)});
    }
    // Worked out afresh after each start or exit. Programs outside kParts are passed over, so
    // lumenf.002 started by lumenf.exe leaves the part at "launcher"; with no listed program
    // running it is empty.
    part_.clear();
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it)
      if (const PartOf* p = partOf(*it)) {
        part_ = p->part;
        break;
      }
    return;
  }
  if (*event == "slot") {
    std::optional<std::string> name = jsonStringField(json, "name");
    std::optional<int64_t> number = jsonIntField(json, "number");
    if (!name || !number) return;
    std::string prefix;
    // Stops at the innermost program with a slot prefix, passing over those without one. If none
    // has a prefix, the slot still becomes a chapter, with an empty alias.
    for (auto it = programs_.rbegin(); it != programs_.rend() && prefix.empty(); ++it)
      if (const PartOf* p = partOf(*it)) prefix = p->slotPrefix;
    std::string alias = prefix.empty() ? "" : prefix + ":" + std::to_string(*number);
    pending_.push_back({chapterKey(*name), alias, *name});
  }
}

const Chapter* ChapterTracker::frame(const pc::FrameInfo& info) {
  // Set before the early return, so the end moves on with frames that begin no chapter as well.
  table_.endFrame = info.number + 1;
  table_.endTime = info.time;
  if (pending_.empty()) return nullptr;
  // Several chapters can wait for the same frame: launcher and setup may both start at frame 0.
  // Both enter the table, and the later one is returned. That pointer goes into the vector, so a
  // later call that adds chapters can invalidate it.
  for (Chapter& c : pending_) {
    c.frame = info.number;
    c.time = info.time;
    table_.chapters.push_back(std::move(c));
  }
  pending_.clear();
  return &table_.chapters.back();
}

const Chapter* ChapterTracker::current() const {
  return table_.chapters.empty() ? nullptr : &table_.chapters.back();
}

// The last match wins, which relies on chapters being in frame order. When launcher and setup
// share frame 0, chapterAt(0) gives setup, as current() would.
const Chapter* ChapterTracker::chapterAt(uint64_t frame) const {
  const Chapter* found = nullptr;
  for (const Chapter& c : table_.chapters)
    if (c.frame <= frame) found = &c;
  return found;
}

// -------------------------------------------------------------- table text --

std::string formatChapterTable(const ChapterTable& table) {
  std::string text = "lumenflare chapters 1\n";
  for (const Chapter& c : table.chapters) {
    // Times go out in whole microseconds, so anything finer is lost on the way back. The "-" for
    // an empty alias is undone by parseChapterTable.
    text += std::to_string(c.frame) + '\t' + std::to_string(c.time / pc::kMicrosecond) + '\t' +
            c.key + '\t' + (c.alias.empty() ? "-" : c.alias) + '\t' + c.title + '\n';
  }
  text += "end\t" + std::to_string(table.endFrame) + '\t' +
          std::to_string(table.endTime / pc::kMicrosecond) + '\n';
  return text;
}

bool parseChapterTable(std::string_view text, ChapterTable& out, std::string& error) {
  // After a failure `out` can hold the rows read before the bad line, so use it only when the
  // result is true.
  out = ChapterTable{};
  auto nextLine = [&text]() {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Consumes the line from `text` itself. A last line without a newline is still returned whole
    // and leaves `text` empty, which ends the loop below.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    return line;
  };
  if (nextLine() != "lumenflare chapters 1") {
    error = "not a chapter table (first line)";
    return false;
  }
  for (int lineNo = 2; !text.empty(); ++lineNo) {
    std::string_view line = nextLine();
    std::vector<std::string_view> f;
    for (size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
      f.push_back(line.substr(0, tab));
      line = line.substr(tab + 1);
    }
    f.push_back(line);
    uint64_t a = 0, b = 0;
    if (f.size() == 3 && f[0] == "end" && parseUnsigned(f[1], a) && parseUnsigned(f[2], b)) {
      out.endFrame = a;
      out.endTime = pc::Time(b) * pc::kMicrosecond;
      // The end line has to be the last one; text after it leads to the failure at the bottom.
      if (!text.empty()) break;
      return true;
    }
    // The key may not be empty, but the title may.
    if (f.size() != 5 || !parseUnsigned(f[0], a) || !parseUnsigned(f[1], b) || f[2].empty()) {
      error = "line " + std::to_string(lineNo) + " is not a chapter";
      return false;
    }
    out.chapters.push_back({std::string(f[2]), f[3] == "-" ? "" : std::string(f[3]),
                            std::string(f[4]), a, pc::Time(b) * pc::kMicrosecond});
  }
  error = "the table has no end line";
  return false;
}

std::string chapterListText(const ChapterTable& table) {
  std::string text;
  for (const Chapter& c : table.chapters) {
    char line[160];
    std::snprintf(line, sizeof line, "%7s  %-24s %s\n", clockText(c.time).c_str(), c.key.c_str(),
                  c.alias.c_str());
    text += line;
  }
  char line[160];
  std::snprintf(line, sizeof line, "%7s  %-24s %llu frames\n", clockText(table.endTime).c_str(),
                "end", static_cast<unsigned long long>(table.endFrame));
  text += line;
  return text;
}

// -------------------------------------------------------------------- json --

namespace {
// Position just after `"key":`, or npos.
size_t fieldValue(std::string_view json, std::string_view key) {
  // Finds the first plain match, so the JSON has to be compact, with no blank beside the colon. A
  // key quoted inside a string value does not match, because its closing quote is preceded by a
  // backslash.
  std::string needle = "\"" + std::string(key) + "\":";
  size_t at = json.find(needle);
  return at == std::string_view::npos ? at : at + needle.size();
}
}  // namespace

// Nullopt when the field is missing, is no string, or has no closing quote.
std::optional<std::string> jsonStringField(std::string_view json, std::string_view key) {
  size_t i = fieldValue(json, key);
  if (i == std::string_view::npos || i >= json.size() || json[i] != '"') return std::nullopt;
  std::string value;
  for (++i; i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') return value;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i >= json.size()) return std::nullopt;
    switch (json[i]) {
      case 'n':
        value += '\n';
        break;
      case 't':
        value += '\t';
        break;
      case 'r':
        value += '\r';
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'u': {
        // Only what names can hold matters here; other code points become '?'.
        if (i + 4 >= json.size()) return std::nullopt;
        unsigned cp = 0;
        auto [end, ec] = std::from_chars(json.data() + i + 1, json.data() + i + 5, cp, 16);
        if (ec != std::errc() || end != json.data() + i + 5) return std::nullopt;
        value += cp < 0x80 ? char(cp) : '?';
        // Stops on the last hex digit; the loop's own ++i steps past it.
        i += 4;
        break;
      }
      default:
        value += json[i];
        break;
    }
  }
  return std::nullopt;
}

// Unlike parseUnsigned, this ignores what follows the digits, since a comma or brace comes next:
// "number":9,"name" gives 9. A quoted number gives nullopt.
std::optional<int64_t> jsonIntField(std::string_view json, std::string_view key) {
  size_t i = fieldValue(json, key);
  if (i == std::string_view::npos) return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(json.data() + i, json.data() + json.size(), v);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

}  // namespace host
