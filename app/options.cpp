#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace app {
namespace {

constexpr uint64_t kMaxHighMemory = 1ull << 30;        // 1 GiB of extended memory
constexpr uint64_t kMaxLowMemory = 0xA0000 - 0x10000;  // all of conventional memory

bool parseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

}  // namespace

bool parseByteCount(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  uint64_t scale = 1;
  std::string digits = text;
  char last = digits.back();
  if (last == 'K' || last == 'k') scale = 1024;
  if (last == 'M' || last == 'm') scale = 1024 * 1024;
  if (scale != 1) digits.pop_back();
  if (digits.empty()) return false;
  errno = 0;
  char* end = nullptr;
  bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  unsigned long long v = std::strtoull(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno || *end || (hex && digits.size() == 2)) return false;
  if (v > max / scale) return false;
  out = uint64_t(v) * scale;
  return true;
}

std::string dosTail(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& a : args) {
    if (!tail.empty()) tail += ' ';
    tail += a;
  }
  return tail;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  using Setter = std::function<bool(const std::string& value, std::string& why)>;
  auto text = [](std::string& field) -> Setter {
    return [&field](const std::string& v, std::string& why) {
      if (v.empty()) {
        why = "needs a value";
        return false;
      }
      field = v;
      return true;
    };
  };
  const std::map<std::string, bool*> flags = {
      {"--help", &o.help},
      {"-h", &o.help},
      {"--version", &o.version},
      {"--headless", &o.headless},
      {"--deterministic", &o.deterministic},
      {"--realtime", &o.realtime},
      {"--autoplay", &o.autoplay},
      {"--mouse", &o.mouse},
      {"--smooth", &o.smooth},
  };
  const std::map<std::string, Setter> valued = {
      {"--record", text(o.recordDir)},
      {"--png",
       [&o](const std::string& v, std::string& why) {
         o.png = v;
         return host::PngSelection::parse(v, o.pngSelection, why);
       }},
      {"--video", text(o.videoFile)},
      {"--frames",
       [&o](const std::string& v, std::string& why) {
         if (!parseCount(v, o.frames) || o.frames == 0) {
           why = "wants a number of frames (1 or more), not \"" + v + "\"";
           return false;
         }
         return true;
       }},
      {"--keys", text(o.keys)},
      {"--trace", text(o.traceFile)},
      {"--drive-c", text(o.driveC)},
      {"--user-dir", text(o.userDir)},
      {"--game-dir", text(o.gameDir)},
      {"--program", text(o.program)},
      {"--env",
       [&o](const std::string& v, std::string& why) {
         size_t eq = v.find('=');
         if (eq == std::string::npos || eq == 0) {
           why = "wants NAME=VALUE, not \"" + v + "\"";
           return false;
         }
         o.env.emplace_back(v.substr(0, eq), v.substr(eq + 1));
         return true;
       }},
      {"--low-memory",
       [&o](const std::string& v, std::string& why) {
         uint64_t bytes = 0;
         if (!parseByteCount(v, kMaxLowMemory, bytes)) {
           why =
               "wants a byte count up to " + std::to_string(kMaxLowMemory) + ", not \"" + v + "\"";
           return false;
         }
         o.lowMemory = uint32_t(bytes);
         return true;
       }},
      {"--high-memory",
       [&o](const std::string& v, std::string& why) {
         uint64_t bytes = 0;
         if (!parseByteCount(v, kMaxHighMemory, bytes)) {
           why = "wants a byte count up to 1024M, not \"" + v + "\"";
           return false;
         }
         o.highMemory = uint32_t(bytes);
         return true;
       }},
  };

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      for (++i; i < argc; ++i) o.dosArgs.push_back(argv[i]);
      break;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    if (auto f = flags.find(name); f != flags.end()) {
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return false;
      }
      *f->second = true;
      continue;
    }
    auto v = valued.find(name);
    if (v == valued.end()) {
      error = arg.rfind('-', 0) == 0
                  ? "unknown option " + name
                  : "unexpected argument \"" + arg + "\" (DOS arguments go after --)";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    std::string why;
    if (!v->second(value, why)) {
      error = "option " + name + " " + why;
      return false;
    }
  }

  if (o.deterministic && o.realtime) {
    error = "options --deterministic and --realtime exclude each other";
    return false;
  }
  if (!o.png.empty() && o.recordDir.empty()) {
    error = "option --png needs --record DIR (the PNG frames go there)";
    return false;
  }
  if (o.headless && !o.realtime) o.deterministic = true;
  return true;
}

}  // namespace app
