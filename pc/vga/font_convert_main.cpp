// Build-time tool: writes the 8x16 text font of the VGA as a C++ include
// (256 glyphs of 16 row bytes, code page 437 order).
//
//   lumenf_font_convert OUT.inc CONSOLE_FONT.psf.gz UNIFONT.hex
//
// Each code page 437 byte is mapped to its Unicode code point and looked up
// first in the console font (PSF1 or PSF2 with a Unicode table, from
// console-setup-linux: the VGA look), then in GNU Unifont's 8-wide glyphs
// (package unifont) for the symbols the console font lacks. A missing file or
// a glyph found in neither stops the build with a message.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

using Glyph = std::vector<uint8_t>;  // 16 row bytes, bit 7 = leftmost dot
using GlyphMap = std::map<char32_t, Glyph>;
// A console font glyph with its place in the font: reduced console fonts
// show several code points with one glyph (double box lines as single ones,
// an arrow for a triangle); the first code point listed is the one it draws.
struct ConsoleGlyph {
  Glyph rows;
  size_t index = 0;
  bool primary = false;
};
using ConsoleMap = std::map<char32_t, ConsoleGlyph>;

bool readGzip(const std::string& path, std::vector<uint8_t>& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = n == 0;
  gzclose(f);
  return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
         uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at d[i]; advances i. Returns 0xFFFFFFFF when
// malformed.
char32_t utf8At(const std::vector<uint8_t>& d, size_t& i, size_t end) {
  uint8_t b = d[i++];
  int more = b < 0x80             ? 0
             : (b & 0xE0) == 0xC0 ? 1
             : (b & 0xF0) == 0xE0 ? 2
             : (b & 0xF8) == 0xF0 ? 3
                                  : -1;
  if (more < 0) return 0xFFFFFFFF;
  char32_t c = more == 0 ? b : b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = c << 6 | (d[i++] & 0x3F);
  }
  return c;
}

// Reads a PSF1/PSF2 console font of 8x16 glyphs with a Unicode table. Only the
// first code point of each entry counts (the rest are combining sequences).
bool readPsf(const std::string& path, ConsoleMap& glyphs, std::string& error) {
  std::vector<uint8_t> d;
  if (!readGzip(path, d)) {
    error = "cannot read " + path;
    return false;
  }
  auto add = [&](char32_t c, size_t index, size_t at, bool primary) {
    if (!glyphs.count(c))
      glyphs[c] = ConsoleGlyph{Glyph(d.begin() + at, d.begin() + at + 16), index, primary};
  };
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    unsigned mode = d[2], height = d[3];
    size_t count = (mode & 1) ? 512 : 256;
    if (height != 16 || !(mode & 2) || d.size() < 4 + count * 16) {
      error = path + ": not an 8x16 PSF1 font with a Unicode table";
      return false;
    }
    size_t p = 4 + count * 16;
    bool sequence = false, first = true;
    for (size_t g = 0; g < count && p + 1 < d.size(); p += 2) {
      unsigned v = d[p] | d[p + 1] << 8;
      if (v == 0xFFFF) {
        ++g;
        sequence = false;
        first = true;
      } else if (v == 0xFFFE) {
        sequence = true;
      } else if (!sequence) {
        add(v, g, 4 + g * 16, first);
        first = false;
      }
    }
    return true;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    uint32_t headerSize = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    uint32_t bytesPerGlyph = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height != 16 || bytesPerGlyph != 16 || !(flags & 1) ||
        d.size() < headerSize + size_t(count) * 16) {
      error = path + ": not an 8x16 PSF2 font with a Unicode table";
      return false;
    }
    size_t p = headerSize + size_t(count) * 16;
    for (uint32_t g = 0; g < count && p < d.size(); ++g) {
      bool sequence = false, first = true;
      while (p < d.size() && d[p] != 0xFF) {
        if (d[p] == 0xFE) {
          sequence = true;
          ++p;
          continue;
        }
        char32_t c = utf8At(d, p, d.size());
        if (!sequence && c != 0xFFFFFFFF) {
          add(c, g, headerSize + size_t(g) * 16, first);
          first = false;
        }
      }
      ++p;
    }
    return true;
  }
  error = path + ": not a PSF console font";
  return false;
}

// GNU Unifont's .hex: "XXXX:" then 32 hex digits for an 8-wide glyph.
bool readUnifont(const std::string& path, GlyphMap& glyphs, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    // Lines that are not hex digits are skipped.
    auto hex = [&](size_t from, size_t count, uint32_t& v) {
      v = 0;
      for (size_t k = from; k < from + count; ++k) {
        char h = line[k];
        int d = h >= '0' && h <= '9'   ? h - '0'
                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                       : -1;
        if (d < 0) return false;
        v = v << 4 | uint32_t(d);
      }
      return true;
    };
    uint32_t c;
    if (colon == 0 || colon > 6 || !hex(0, colon, c)) continue;
    Glyph g(16);
    bool ok = true;
    for (int r = 0; r < 16 && ok; ++r) {
      uint32_t v;
      ok = hex(colon + 1 + 2 * r, 2, v);
      g[r] = uint8_t(v);
    }
    if (!ok) continue;
    glyphs.emplace(c, g);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT.inc CONSOLE_FONT.psf.gz UNIFONT.hex\n", argv[0]);
    return 2;
  }
  ConsoleMap console;
  GlyphMap unifont;
  std::string error;
  if (!readPsf(argv[2], console, error)) {
    std::fprintf(stderr, "font: %s (install the Debian package console-setup-linux)\n",
                 error.c_str());
    return 1;
  }
  if (!readUnifont(argv[3], unifont, error)) {
    std::fprintf(stderr, "font: %s (install the Debian package unifont)\n", error.c_str());
    return 1;
  }
  // Which bytes take the console font's glyph: those it draws alone, and of
  // bytes sharing a glyph the one the glyph was drawn for. The others come
  // from Unifont, and so do whole families (box drawing, shades) when one
  // member does, so that their lines and patterns match.
  auto isBlank = [](char32_t c) { return c == 0 || c == 0x20 || c == 0xA0; };
  std::map<size_t, int> users;
  for (int ch = 0; ch < 256; ++ch) {
    char32_t c = pc::kCp437ToUnicode[ch];
    if (auto it = console.find(c); !isBlank(c) && it != console.end()) ++users[it->second.index];
  }
  auto family = [](char32_t c) {
    if (c >= 0x2500 && c <= 0x257F) return 1;  // box drawing
    if (c >= 0x2591 && c <= 0x2593) return 2;  // shades
    return 0;
  };
  bool useConsole[256];
  bool familyFallback[3] = {};
  for (int ch = 0; ch < 256; ++ch) {
    char32_t c = pc::kCp437ToUnicode[ch];
    auto it = console.find(c);
    useConsole[ch] = it != console.end() && (users[it->second.index] == 1 || it->second.primary);
    if (!isBlank(c) && !useConsole[ch]) familyFallback[family(c)] = true;
  }
  for (int ch = 0; ch < 256; ++ch) {
    char32_t c = pc::kCp437ToUnicode[ch];
    if (family(c) && familyFallback[family(c)] && unifont.count(c)) useConsole[ch] = false;
  }

  std::string out = "// Generated by lumenf_font_convert: 256 glyphs x 16 rows, code page 437.\n";
  int fromUnifont = 0;
  for (int ch = 0; ch < 256; ++ch) {
    char32_t c = pc::kCp437ToUnicode[ch];
    const Glyph* g = nullptr;
    Glyph blank(16, 0);
    if (isBlank(c)) {
      g = &blank;  // the empty cells: NUL, space, no-break space
    } else if (useConsole[ch]) {
      g = &console.find(c)->second.rows;
    } else if (auto it2 = unifont.find(c); it2 != unifont.end()) {
      g = &it2->second;
      ++fromUnifont;
    }
    if (!g) {
      std::fprintf(stderr,
                   "font: no 8x16 glyph for U+%04X (code page 437 byte %02Xh) in %s or %s\n",
                   unsigned(c), ch, argv[2], argv[3]);
      return 1;
    }
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "/* %02X */", ch);
    out.append(buf, n);
    for (uint8_t row : *g) {
      n = std::snprintf(buf, sizeof buf, " 0x%02X,", row);
      out.append(buf, n);
    }
    out += "\n";
  }
  std::ofstream o(argv[1], std::ios::binary);
  o << out;
  if (!o) {
    std::fprintf(stderr, "font: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("font: %d glyphs from %s, %d from %s\n", 256 - fromUnifont, argv[2], fromUnifont,
              argv[3]);
  return 0;
}
