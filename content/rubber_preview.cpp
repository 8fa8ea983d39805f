// A still of a figure file at its starting place, for the content previews:
// its triangles textured the way the figure file maps them, over the
// background it appears on.
#include <algorithm>
#include <cmath>

#include "content/rubber.h"
#include "formats/planar_picture_format.h"
#include "formats/rubber_figure_format.h"

namespace content {

// Draws a figure's front-facing triangles over the background and returns the picture's pixels
// followed by its palette. If either input fails to read, the result is empty; a figure without a
// texture leaves the background as it is.
Bytes rubberFigurePreview(const Bytes& figure, const Bytes& background) {
  formats::PlanarPicture back;
  formats::RubberFigureFile f;
  if (!formats::readPlanarPicture(background.data(), background.size(), back).empty() ||
      !formats::readRubberFigure(figure.data(), figure.size(), f).empty())
    return {};
  Bytes out = back.chunky;
  out.insert(out.end(), back.palette.begin(), back.palette.end());
  if (f.textureWidth == 0) return out;

  const size_t count = f.points.size();
  std::vector<float> x(count), y(count);
  for (size_t i = 0; i < count; ++i) {
    // Points are 16.16 fixed point around the screen centre; the shift rounds down, so -32768
    // (half a pixel left) becomes -1 and lands at 159.
    x[i] = float(f.points[i].x >> 16) + 160;
    y[i] = float(f.points[i].y >> 16) + 100;
  }
  const int w = int(f.textureWidth), h = int(f.textureRows);
  for (const formats::FigureTriangle& c : f.triangles) {
    float ax = x[c[0]], ay = y[c[0]], bx = x[c[1]], by = y[c[1]], cx = x[c[2]], cy = y[c[2]];
    // Twice the signed area, with y pointing down: (0,0), (0,10), (10,0) gives -100 and is drawn.
    // Skipping zero as well keeps the divisions by d below defined.
    float d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (d >= 0) continue;  // clockwise on screen: not drawn
    const formats::FigureTexel &ta = f.texels[c[0]], &tb = f.texels[c[1]], &tc = f.texels[c[2]];
    // Clipping the box to the screen keeps writes out of the palette behind the pixels.
    int left = std::max(0, int(std::floor(std::min({ax, bx, cx}))));
    int right = std::min(319, int(std::ceil(std::max({ax, bx, cx}))));
    int top = std::max(0, int(std::floor(std::min({ay, by, cy}))));
    int bottom = std::min(199, int(std::ceil(std::max({ay, by, cy}))));
    for (int py = top; py <= bottom; ++py)
      for (int px = left; px <= right; ++px) {
        float fx = px + 0.5f, fy = py + 0.5f;
        // Weights of the corners, taken at the pixel's centre; a negative one means outside.
        float l0 = ((bx - fx) * (cy - fy) - (by - fy) * (cx - fx)) / d;
        float l1 = ((cx - fx) * (ay - fy) - (cy - fy) * (ax - fx)) / d;
        float l2 = 1 - l0 - l1;
        if (l0 < 0 || l1 < 0 || l2 < 0) continue;
        int tu = int(l0 * ta.u + l1 * tb.u + l2 * tc.u);
        int tv = int(l0 * ta.v + l1 * tb.v + l2 * tc.v);
        tu = std::clamp(tu, 0, w - 1);
        tv = std::clamp(tv, 0, h - 1);
        // Texture bytes are copied as palette indices, zero included, and later triangles cover
        // earlier ones.
        out[size_t(py * 320 + px)] = f.texture[size_t(tv * w + tu)];
      }
  }
  return out;
}

}  // namespace content
