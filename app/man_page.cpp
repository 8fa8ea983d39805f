#include "app/man_page.h"

#include <sstream>
#include <vector>

namespace app {
namespace {

// Text safe in roff: backslashes doubled, a leading dot or quote escaped,
// hyphens of options kept as minus signs.
std::string roff(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

std::string manPage(const std::string& help, const std::string& version) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string out = ".TH LUMENF 1 \"\" \"lumenf " + version + "\" \"User Commands\"\n";
  out += ".SH NAME\nlumenf \\- the Lumenflare demo on a virtual PC\n.SH SYNOPSIS\n.nf\n";
  size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    std::string l = lines[i].rfind("Usage: ", 0) == 0 ? lines[i].substr(7) : trim(lines[i]);
    out += roff(l) + "\n";
  }
  out += ".fi\n.SH DESCRIPTION\n";
  bool inSection = false;
  for (; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.empty()) {
      if (inSection) out += ".PP\n";
      continue;
    }
    // A heading is an unindented line over indented ones; other unindented
    // lines are plain text (the description).
    bool heading =
        l[0] != ' ' && i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == ' ';
    if (l[0] != ' ' && !heading) {
      out += roff(l) + "\n";
      continue;
    }
    if (heading) {
      out += ".SH " + roff(upper(l)) + "\n";
      inSection = true;
      continue;
    }
    std::string body = trim(l);
    // "  --option ARG      text": the tag is up to the first run of two blanks.
    size_t gap = body.find("  ");
    bool entry = l.size() > 2 && l[2] != ' ' && gap != std::string::npos &&
                 (body[0] == '-' || l.rfind("  test", 0) == 0);
    if (entry) {
      out += ".TP\n.B " + roff(body.substr(0, gap)) + "\n" + roff(trim(body.substr(gap))) + "\n";
    } else {
      out += roff(body) + "\n";
    }
  }
  out +=
      ".SH FILES\n.TP\n.I $XDG_DATA_HOME/lumenflare\nthe user folder and C: (default "
      "~/.local/share/lumenflare)\n.TP\n.I $XDG_CACHE_HOME/lumenflare\nthe chapter table "
      "(default ~/.cache/lumenflare)\n";
  return out;
}

}  // namespace app
