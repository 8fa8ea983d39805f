/*
 * Turns the page's query string into an argument list and warnings. pageCommand cuts the query at
 * each '&' and each item at its first '=', and only then decodes, so an encoded %26 or %3D inside
 * a value stays text. Options keep the order of the query, but the words of args= are gathered
 * apart and appended last. A refused item leaves a warning and the loop goes on.
 */
#include "host/web/page_options.h"

#include <cctype>

namespace host::web {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool allDigits(std::string_view s) {
  // At most 12 digits pass; a sign, a space or an empty string fails.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string decodeQueryComponent(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      // For "%2C" this is 2 * 16 + 12 = 44, the comma. An escape cut short by the end of the text
      // fails the test above and is copied character by character.
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

PageCommand pageCommand(std::string_view query, bool hasStart) {
  PageCommand cmd;
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::vector<std::string> dosArgs;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    // After the last item the rest must be set empty: npos + 1 wraps to 0, and the loop would
    // never end.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (item.empty()) continue;
    size_t eq = item.find('=');
    std::string name = decodeQueryComponent(item.substr(0, eq));
    bool hasValue = eq != std::string_view::npos;
    std::string value = hasValue ? decodeQueryComponent(item.substr(eq + 1)) : std::string();
    // An odd value only earns a warning: "autoplay=no" still adds the option.
    auto flag = [&](const char* option) {
      if (hasValue && !value.empty() && value != "1" && value != "true") {
        cmd.warnings.push_back("?" + name + " takes no value (\"" + value + "\" ignored)");
      }
      cmd.args.push_back(option);
    };
    auto valued = [&](const char* option) {
      if (value.empty()) {
        cmd.warnings.push_back("?" + name + " needs a value: ?" + name + "=...");
        return;
      }
      cmd.args.push_back(option);
      cmd.args.push_back(value);
    };
    if (name == "autoplay") {
      flag("--autoplay");
    } else if (name == "deterministic") {
      flag("--headless");
      cmd.deterministic = true;
    } else if (name == "frames") {
      // A missing value is refused here too, so valued() never sees an empty one for frames.
      if (!allDigits(value)) {
        cmd.warnings.push_back("?frames needs a number of frames, not \"" + value + "\"");
      } else {
        valued("--frames");
      }
    } else if (name == "start") {
      if (hasStart) {
        valued("--start");
      } else {
        cmd.warnings.push_back("?start is not available in this build (no --start option)");
      }
    } else if (name == "keys") {
      valued("--keys");
    } else if (name == "mouse") {
      flag("--mouse");
    } else if (name == "smooth") {
      flag("--smooth");
    } else if (name == "args") {
      // The value is split after decoding, so '+', %20 and %09 all separate words, and runs of
      // them give no empty word.
      std::string word;
      for (char c : value) {
        if (c == ' ' || c == '\t') {
          if (!word.empty()) dosArgs.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
      if (!word.empty()) dosArgs.push_back(word);
    } else {
      cmd.warnings.push_back("unknown page option ?" + name + " ignored");
    }
  }
  if (!dosArgs.empty()) {
    cmd.args.push_back("--");
    for (std::string& a : dosArgs) cmd.args.push_back(a);
  }
  return cmd;
}

}  // namespace host::web
