// The 27 word bitmaps that the credits press into the liquid. A bitmap is
// one bit per cell of a 160 x 85 height field (row-major, least significant
// bit first); field row j is screen column pair j and cell k lies k steps
// behind the front, one screen row higher each. So a word set upright on a
// 160 x 85 image goes in with image column x as row x and image row y as
// cell 84 - y: the back of the field is the top of the word.
#include <algorithm>
#include <string>
#include <vector>

#include "content/credits_data.h"
#include "content/image_text.h"

namespace content {
namespace {

constexpr int kRows = formats::kCreditsWordRows, kCells = formats::kCreditsWordCells;
constexpr int kMaxWidth = 150, kMaxHeight = 66;

const char* const kWords[kCreditsWordCount] = {
    "Lumen|flare", "credits", "roll",        "code", "by the", "Lumen|flare", "team",
    "art",         "by the",  "Lumen|flare", "team", "music",  "by the",      "Lumen|flare",
    "team",        "made",    "with",        "SDL2", "libxmp", "libpng",      "Free|Type",
    "DejaVu",      "fonts",   "greets",      "to",   "all",    "bye!"};

struct Ink {
  Mask mask{1, 1};
  int left = 0, right = -1, top = 0, bottom = -1;
};

Ink inkOf(const std::string& text, int size) {
  Ink ink;
  TextMask t = renderText("DejaVuSans-Bold.ttf", size, text, 1, 2);
  ink.mask = t.mask;
  inkColumns(ink.mask, ink.left, ink.right);
  inkRows(ink.mask, ink.top, ink.bottom);
  return ink;
}

std::vector<std::string> linesOf(const std::string& word) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t bar = word.find('|', start);
    lines.push_back(word.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return lines;
    start = bar + 1;
  }
}

// The largest size at which every line fits the width and all lines the
// height, with a gap of 4 cells between lines.
void placeWord(const std::string& word, uint8_t* bitmap) {
  std::vector<std::string> lines = linesOf(word);
  int maxHeight = (kMaxHeight - 4 * int(lines.size() - 1)) / int(lines.size());
  for (int size = 90; size >= 8; --size) {
    std::vector<Ink> inks;
    bool fits = true;
    int total = 0;
    for (const std::string& line : lines) {
      inks.push_back(inkOf(line, size));
      const Ink& ink = inks.back();
      if (ink.right - ink.left + 1 > kMaxWidth || ink.bottom - ink.top + 1 > maxHeight)
        fits = false;
      total += ink.bottom - ink.top + 1;
    }
    if (!fits) continue;
    total += 4 * int(lines.size() - 1);
    int y = (kCells - total) / 2;
    for (const Ink& ink : inks) {
      int width = ink.right - ink.left + 1;
      int x0 = (kRows - width) / 2;
      for (int y1 = ink.top; y1 <= ink.bottom; ++y1, ++y)
        for (int x1 = ink.left; x1 <= ink.right; ++x1) {
          if (ink.mask.at(x1, y1) < 0.5f) continue;
          int row = x0 + x1 - ink.left, cell = kCells - 1 - y;
          if (row < 0 || row >= kRows || cell < 0 || cell >= kCells) continue;
          formats::setCreditsWordBit(bitmap, formats::creditsWordBit(row, cell));
        }
      y += 4;
    }
    return;
  }
}

}  // namespace

Bytes creditsWordBitmaps() {
  Bytes all(size_t(kCreditsWordCount) * kCreditsWordBytes, 0);
  for (int k = 0; k < kCreditsWordCount; ++k)
    placeWord(kWords[k], all.data() + size_t(k) * kCreditsWordBytes);
  return all;
}

}  // namespace content
