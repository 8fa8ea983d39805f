/*
 * Turns the command line into an Options in one pass over argv. A name is looked up first among
 * the flags, which set a bool, then among the valued options, whose setter checks the text and
 * stores it. Both tables refer straight into the caller's Options, so a line that fails half way
 * leaves the earlier options stored. Rules between options are tested after the pass, which makes
 * them independent of the order on the command line.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "host/video_encoder.h"

namespace app {
namespace {

constexpr uint64_t kMaxHighMemory = 1ull << 30;        // 1 GiB of extended memory
// 655360 - 65536 = 589824 bytes, so --low-memory takes 576K and refuses 577K.
constexpr uint64_t kMaxLowMemory = 0xA0000 - 0x10000;  // all of conventional memory

bool parseCount(const std::string& text, uint64_t& out) {
  // strtoull alone would skip leading blanks and turn "-1" into a huge positive number, so the
  // first character has to be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // errno reports a number too big for 64 bits, and a character left at end is trailing text, as
  // in "12x". out is untouched on failure.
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
  // The suffix is taken off before the digits are read, so it works with hex too: "0x10K" is 16 *
  // 1024 = 16384. Other letters stay in the digits and stop strtoull, which refuses "5G".
  if (last == 'K' || last == 'k') scale = 1024;
  if (last == 'M' || last == 'm') scale = 1024 * 1024;
  if (scale != 1) digits.pop_back();
  if (digits.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // A bare "0x" is not counted as hex; read as decimal it stops at the x and is refused.
  bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  unsigned long long v = std::strtoull(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (errno || *end || (hex && digits.size() == 2)) return false;
  // Dividing the limit keeps the product from overflowing. With a limit of 1 GiB, "2000M" compares
  // 2000 with 1024 and fails before anything is multiplied.
  if (v > max / scale) return false;
  out = uint64_t(v) * scale;
  return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
  // The first separator splits the text; a second one lands in the height, where parseCount
  // refuses it. Width and height are written only when both are good.
  size_t x = text.find_first_of("xX*");
  if (x == std::string::npos) return false;
  uint64_t w = 0, h = 0;
  if (!parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = int(w);
  height = int(h);
  return true;
}

// Nothing is quoted: the arguments "a b" and "c" give the same tail as "a", "b" and "c".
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
  // Makes a setter that keeps a reference to the field, so it must not outlive the Options it was
  // made for. An empty value, as in --record=, is refused because an empty string in Options means
  // that the option was not given.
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
  // Kept apart from o.scale until the whole line is read, so --smooth wins over a --scale that
  // follows it.
  bool smooth = false;
  const std::map<std::string, bool*> flags = {
      {"--help", &o.help},
      {"-h", &o.help},
      {"--version", &o.version},
      {"--headless", &o.headless},
      {"--deterministic", &o.deterministic},
      {"--realtime", &o.realtime},
      {"--autoplay", &o.autoplay},
      {"--mouse", &o.mouse},
      {"--list", &o.list},
      {"--fullscreen", &o.fullscreen},
      {"--smooth", &smooth},  // the older name of --scale smooth
  };
  auto size = [](int& w, int& h) -> Setter {
    return [&w, &h](const std::string& v, std::string& why) {
      if (!parseSize(v, w, h)) {
        why = "wants a size WIDTHxHEIGHT such as 1280x960, not \"" + v + "\"";
        return false;
      }
      return true;
    };
  };
  // A setter that returns false fills why with words that continue "option NAME ", as in "option
  // --volume wants a level from 0 to 100".
  const std::map<std::string, Setter> valued = {
      {"--start",
       [&o](const std::string& v, std::string& why) {
         host::StartPoint point;
         if (!host::parseStartPoint(v, point, why)) return false;
         o.start = point;
         return true;
       }},
      {"--scale",
       [&o](const std::string& v, std::string& why) {
         if (!host::parseScaleMode(v, o.scale)) {
           why = "wants nearest, sharp or smooth, not \"" + v + "\"";
           return false;
         }
         return true;
       }},
      {"--window", size(o.windowWidth, o.windowHeight)},
      {"--video-size", size(o.videoWidth, o.videoHeight)},
      {"--volume",
       [&o](const std::string& v, std::string& why) {
         uint64_t level = 0;
         if (!parseCount(v, level) || level > 100) {
           why = "wants a level from 0 to 100 (per cent), not \"" + v + "\"";
           return false;
         }
         o.volume = int(level);
         return true;
       }},
      {"--record", text(o.recordDir)},
      {"--png",
       [&o](const std::string& v, std::string& why) {
         // The raw text is kept beside the parsed selection because the test for --record below
         // asks whether it is empty.
         o.png = v;
         return host::PngSelection::parse(v, o.pngSelection, why);
       }},
      {"--video",
       [&o](const std::string& v, std::string& why) {
         // Refused here, before anything is written: ffmpeg would find out
         // only after the whole run.
         if (!host::VideoEncoder::supportedContainer(v)) {
           why = "\"" + v + "\": the file name must end in " + host::VideoEncoder::kContainers;
           return false;
         }
         o.videoFile = v;
         return true;
       }},
      {"--frames",
       [&o](const std::string& v, std::string& why) {
         // Zero is refused since 0 frames in Options stands for no limit.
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
         // Only the first = splits, so "X=1=2" sets X to "1=2". The value may be empty, the name
         // may not.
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
    // Only arguments that begin with -- are split, so a stray "A=B" is quoted whole in the error
    // message.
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
      // The next argument is the value whatever it starts with. That is how "-1" after --frames
      // reaches the setter and gets its message instead of being called an unknown option.
      value = argv[++i];
    }
    std::string why;
    if (!v->second(value, why)) {
      error = "option " + name + " " + why;
      return false;
    }
  }

  if (smooth) o.scale = host::ScaleMode::Smooth;
  // The default size passes through this test as well. The upper limit of 16384 has already been
  // applied by parseSize.
  if (o.videoWidth % 2 || o.videoHeight % 2 || o.videoWidth < 16 || o.videoHeight < 16) {
    error = "option --video-size wants even sizes of 16 or more (the encoders need them)";
    return false;
  }
  if (o.deterministic && o.realtime) {
    error = "options --deterministic and --realtime exclude each other";
    return false;
  }
  if (!o.png.empty() && o.recordDir.empty()) {
    error = "option --png needs --record DIR (the PNG frames go there)";
    return false;
  }
  // Without a window the deterministic clock is the default, and an explicit --realtime is what
  // keeps it off. run() turns the flag into an unpaced host.
  if (o.headless && !o.realtime) o.deterministic = true;
  return true;
}

}  // namespace app
