/*
 * Parses the response file line by line into PlayerOptions. The first word after an optional "/"
 * decides whether a line holds sound options or a program, and sound lines must come before the
 * first program. The first fault ends the parse with a message and no result, so the caller gets a
 * complete set of options or none. Option names match in any letter case.
 */
#include "player/options.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace player {
namespace {

constexpr int kDefaultRate = 44100;  // GUS and any device without /f:

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

// prefix must be given in lower case, since only s is lowered before the comparison.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

// Decimal digits only, at most `max`.
bool parseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the 64-bit
  // sum. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  return value <= max;
}

// Each word keeps its start column so that parseOptions can cut the program's arguments out of the
// raw line.
std::vector<std::pair<std::string, size_t>> tokens(const std::string& line) {
  std::vector<std::pair<std::string, size_t>> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back({line.substr(start, i - start), start});
  }
  return out;
}

}  // namespace

bool isShowProgram(const std::string& name) {
  std::string n = lower(name);
  return n == "lumenf.003" || n == "lumenf.004" || n == "lumenf.005";
}

std::optional<PlayerOptions> parseOptions(const std::string& text, const std::string& fileName,
                                          std::string& error) {
  PlayerOptions options;
  bool rateGiven = false, driverGiven = false;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // number is captured by reference, so the message names the line being parsed at the time of the
  // call.
  auto fail = [&](const std::string& what) {
    error = fileName + " line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The cast keeps bytes from 0x80 up from testing as negative where char is signed. A 0x1A end
    // mark is refused like the other control characters.
    for (char c : line)
      if (uint8_t(c) < 0x20 && c != '\t') return fail("control character in the line");
    auto words = tokens(line);
    if (words.empty() || words[0].first[0] == ';') continue;
    size_t first = 0;
    if (words[0].first == "/") first = 1;  // program separator
    // A "/" alone only separates; with words behind it, the rest of the line is parsed as usual.
    if (first == words.size()) continue;

    // Only this word picks the kind of line, so /v: after /nb is an unknown option, and so is /f:
    // after a file name.
    const std::string& head = words[first].first;
    bool global = startsWith(head, "/nb") || startsWith(head, "/port:") ||
                  startsWith(head, "/irq:") || startsWith(head, "/dma:") ||
                  startsWith(head, "/d:") || startsWith(head, "/f:");
    if (global) {
      if (!options.programs.empty())
        return fail("sound option \"" + head + "\" after the programs");
      for (size_t w = first; w < words.size(); ++w) {
        const std::string& t = words[w].first;
        uint64_t v = 0;
        if (lower(t) == "/nb") {
          options.noBanner = true;
        } else if (startsWith(t, "/port:")) {
          if (!parseNumber(t.substr(6), 0xFFFF, v)) return fail("bad port \"" + t + "\"");
          options.port = int(v);
        } else if (startsWith(t, "/irq:")) {
          if (!parseNumber(t.substr(5), 15, v)) return fail("bad IRQ \"" + t + "\"");
          options.irq = int(v);
        } else if (startsWith(t, "/dma:")) {
          if (!parseNumber(t.substr(5), 7, v)) return fail("bad DMA channel \"" + t + "\"");
          options.dma = int(v);
        } else if (startsWith(t, "/d:")) {
          std::string d = lower(t.substr(3));
          if (d == "dma-sb-stereo" || d == "gus") {
            options.output = Output::Stereo;
          } else if (d == "dma-sb-mono") {
            options.output = Output::Mono;
          } else if (d == "silence") {
            options.output = Output::Silence;
          } else {
            return fail("unknown driver \"" + t.substr(3) + "\"");
          }
          // The name is kept as typed; lower case served only for the comparison.
          options.driver = t.substr(3);
          driverGiven = true;
        } else if (startsWith(t, "/f:")) {
          if (!parseNumber(t.substr(3), 48000, v) || v < 4000)
            return fail("bad sampling rate \"" + t + "\" (4000 to 48000)");
          options.rate = int(v);
          rateGiven = true;
        } else {
          return fail("unknown option \"" + t + "\"");
        }
      }
      continue;
    }

    // A program line.
    ProgramLine p;
    p.line = number;
    // Zero is a valid offset, so a flag has to record that /off: was given.
    bool offset = false;
    for (size_t w = first; w < words.size(); ++w) {
      const std::string& t = words[w].first;
      uint64_t v = 0;
      if (startsWith(t, "/v:")) {
        if (!parseNumber(t.substr(3), 255, v)) return fail("bad volume \"" + t + "\" (0 to 255)");
        p.volume = int(v);
      } else if (startsWith(t, "/off:")) {
        if (!parseNumber(t.substr(5), 0xFFFFFFFFu, v)) return fail("bad offset \"" + t + "\"");
        p.offset = uint32_t(v);
        offset = true;
      } else if (startsWith(t, "/sh:")) {
        // /sh: ends the options: the rest of the line goes to the program, even words that begin
        // with "/", so /v:, /off: and the file must come before it. Cutting from the raw line
        // keeps the inner spacing and drops the outer: "/sh:lumenf.003  a  b " gives the arguments
        // "a  b".
        p.program = t.substr(4);
        if (p.program.empty()) return fail("/sh: names no program");
        size_t restStart = words[w].second + t.size();
        std::string rest = line.substr(restStart);
        size_t a = rest.find_first_not_of(" \t");
        size_t b = rest.find_last_not_of(" \t");
        p.args = a == std::string::npos ? "" : rest.substr(a, b - a + 1);
        break;
      } else if (t[0] == '/') {
        return fail("unknown option \"" + t + "\"");
      } else {
        if (!p.file.empty()) return fail("two module files (\"" + p.file + "\", \"" + t + "\")");
        p.file = t;
      }
    }
    if (p.file.empty()) return fail("no module file");
    if (!offset) return fail("no /off: for " + p.file);
    if (p.program.empty()) return fail("no /sh: program");
    if (!isShowProgram(p.program))
      return fail("/sh:" + p.program +
                  " is not one of the show programs (lumenf.003, lumenf.004, lumenf.005)");
    p.program = lower(p.program);
    options.programs.push_back(p);
  }
  if (!driverGiven) options.output = Output::Silence;
  if (!rateGiven) options.rate = kDefaultRate;
  if (options.programs.empty()) {
    number = 0;
    error = fileName + ": no program lines";
    return std::nullopt;
  }
  return options;
}

}  // namespace player
