/*
 * Chooses a small set of 6-bit colours for a group of pictures and writes colours into palettes.
 * medianCut counts the quantised pixels of all images in one histogram, splits the distinct
 * colours into boxes, and refines the box means before rounding them. Its result, like that of
 * rampColours, is a plain list that placeColours copies to a chosen position, which lets a caller
 * keep entries such as 0 for itself.
 */
#include "content/image_palette.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "formats/palette_format.h"

namespace content {
namespace {

struct Entry {
  int c[3];
  double weight;
};

// Distance weighted toward green, as the eye is.
inline int distance(const int* a, const int* b) {
  int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

// Light above 1 saturates at 63 and negative values become 0; 0.5 gives 31.5, which rounds to 32.
Colour6 toColour6(Rgb c) {
  auto q = [](float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 63.0f), 0l, 63l));
  };
  return {q(c.r), q(c.g), q(c.b)};
}

Rgb fromColour6(const Colour6& c) { return {c[0] / 63.0f, c[1] / 63.0f, c[2] / 63.0f}; }

// Returns fewer than count colours when the images hold fewer distinct ones. At least one pixel is
// needed, because the box means divide by weight.
std::vector<Colour6> medianCut(const std::vector<const Canvas*>& images, int count) {
  std::map<int, double> histogram;
  for (const Canvas* image : images) {
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) {
        Colour6 c = toColour6(image->at(x, y));
        histogram[(c[0] << 12) | (c[1] << 6) | c[2]] += 1;
      }
    }
  }
  std::vector<Entry> entries;
  for (const auto& [key, weight] : histogram) {
    entries.push_back({{key >> 12, (key >> 6) & 63, key & 63}, weight});
  }
  // A half-open range of entries. Splitting a box sorts only inside its own range, so the other
  // boxes stay valid.
  struct Box {
    size_t begin, end;
  };
  std::vector<Box> boxes = {{0, entries.size()}};
  // Favours wide boxes over merely populous ones. 100 pixels spanning 10 green steps score 10 * 40
  // * 40 = 16000, while 10000 pixels spanning 3 score 100 * 12 * 12 = 14400. The axis reported is
  // the widest after weighting.
  auto score = [&](const Box& b, int& axis) {
    int lo[3] = {64, 64, 64}, hi[3] = {-1, -1, -1};
    double w = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], entries[i].c[k]);
        hi[k] = std::max(hi[k], entries[i].c[k]);
      }
      w += entries[i].weight;
    }
    axis = 0;
    const int scale[3] = {3, 4, 2};
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      int r = (hi[k] - lo[k]) * scale[k];
      if (r > best) best = r, axis = k;
    }
    // A single colour cannot be split; the negative score never beats the starting 0.
    if (b.end - b.begin < 2) return -1.0;
    return std::sqrt(w) * best * best;
  };
  while (static_cast<int>(boxes.size()) < count) {
    int bestAxis = 0;
    double bestScore = 0;
    size_t which = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i) {
      int axis;
      double s = score(boxes[i], axis);
      if (s > bestScore) bestScore = s, which = i, bestAxis = axis;
    }
    // Every box is down to one colour, so more splits are impossible.
    if (which == boxes.size()) break;
    Box b = boxes[which];
    std::sort(entries.begin() + b.begin, entries.begin() + b.end,
              [&](const Entry& x, const Entry& y) { return x.c[bestAxis] < y.c[bestAxis]; });
    double total = 0;
    for (size_t i = b.begin; i < b.end; ++i) total += entries[i].weight;
    double run = 0;
    size_t cut = b.begin + 1;
    // Cuts where half the weight is reached: weights 5, 1, 1, 1 are cut after the first. Stopping
    // before the last entry leaves both parts non-empty.
    for (size_t i = b.begin; i < b.end - 1; ++i) {
      run += entries[i].weight;
      cut = i + 1;
      if (run >= total / 2) break;
    }
    boxes[which] = {b.begin, cut};
    boxes.push_back({cut, b.end});
  }
  // Box means, then Lloyd rounds over the distinct colours.
  std::vector<std::array<double, 3>> centres;
  for (const Box& b : boxes) {
    double s[3] = {0, 0, 0}, w = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      for (int k = 0; k < 3; ++k) s[k] += entries[i].c[k] * entries[i].weight;
      w += entries[i].weight;
    }
    centres.push_back({s[0] / w, s[1] / w, s[2] / w});
  }
  for (int round = 0; round < 4; ++round) {
    std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
    std::vector<std::array<int, 3>> c6(centres.size());
    for (size_t j = 0; j < centres.size(); ++j) {
      // Distances are taken to the rounded centres, the form in which they will be emitted, while
      // the means stay fractional between rounds.
      for (int k = 0; k < 3; ++k) c6[j][k] = static_cast<int>(std::lround(centres[j][k]));
    }
    for (const Entry& e : entries) {
      size_t best = 0;
      int bestD = 1 << 30;
      for (size_t j = 0; j < c6.size(); ++j) {
        int d = distance(e.c, c6[j].data());
        if (d < bestD) bestD = d, best = j;
      }
      for (int k = 0; k < 3; ++k) sums[best][k] += e.c[k] * e.weight;
      sums[best][3] += e.weight;
    }
    for (size_t j = 0; j < centres.size(); ++j) {
      // A centre that attracted no colour stays where it is, which also avoids dividing by zero.
      if (sums[j][3] > 0) {
        for (int k = 0; k < 3; ++k) centres[j][k] = sums[j][k] / sums[j][3];
      }
    }
  }
  std::vector<Colour6> out;
  for (const auto& c : centres) {
    out.push_back({static_cast<uint8_t>(std::clamp(std::lround(c[0]), 0l, 63l)),
                   static_cast<uint8_t>(std::clamp(std::lround(c[1]), 0l, 63l)),
                   static_cast<uint8_t>(std::clamp(std::lround(c[2]), 0l, 63l))});
  }
  // Dark to light, so the palette reads in order in a viewer.
  std::sort(out.begin(), out.end(), [](const Colour6& a, const Colour6& b) {
    return 3 * a[0] + 4 * a[1] + 2 * a[2] < 3 * b[0] + 4 * b[1] + 2 * b[2];
  });
  return out;
}

// The first and last colours fall exactly on the end stops; a count of 1 yields the first stop and
// avoids dividing by zero.
std::vector<Colour6> rampColours(const std::vector<Rgb>& stops, int count) {
  std::vector<Colour6> out;
  for (int i = 0; i < count; ++i)
    out.push_back(toColour6(ramp(stops, count > 1 ? float(i) / (count - 1) : 0)));
  return out;
}

// Entries already in the palette survive unless overwritten, so several ranges can be placed in
// turn. Colours that would pass entry 255 are dropped.
void placeColours(std::vector<uint8_t>& palette, int first, const std::vector<Colour6>& colours) {
  palette.resize(formats::kPaletteBytes, 0);
  for (size_t i = 0; i < colours.size() && first + i < 256; ++i) {
    for (int k = 0; k < 3; ++k) palette[(first + i) * 3 + k] = colours[i][k] & 63;
  }
}

}  // namespace content
