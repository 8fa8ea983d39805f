// An RGB float canvas and a coverage mask: the working surfaces the picture
// generators paint on before the pictures are dithered into their palettes.
// Colours are in 0…1 per channel (values above 1 are allowed while painting
// light and are clamped when quantised).
#pragma once

#include <cstddef>
#include <vector>

namespace content {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
Rgb hexColour(unsigned rgb);  // 0xRRGGBB

// A gradient through evenly spaced stops, t in 0…1.
Rgb ramp(const std::vector<Rgb>& stops, float t);

class Mask {
 public:
  Mask(int width, int height)
      : width_(width), height_(height), a_(std::size_t(width) * height, 0) {}
  int width() const { return width_; }
  int height() const { return height_; }
  float& at(int x, int y) { return a_[std::size_t(y) * width_ + x]; }
  float at(int x, int y) const { return a_[std::size_t(y) * width_ + x]; }
  // 0 outside the mask (or wrapped around when `wrap`).
  float sample(int x, int y, bool wrap = false) const;
  // Blurred copy: three box passes, close to a Gaussian of that radius.
  Mask blurred(int radius, bool wrap = false) const;
  // Grown copy: every pixel takes the largest value within `radius`.
  Mask grown(int radius, bool wrap = false) const;
  // Combines `src` placed at (x, y) by maximum (wrapped around when `wrap`).
  void stamp(const Mask& src, int x, int y, bool wrap = false);

 private:
  int width_, height_;
  std::vector<float> a_;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {})
      : width_(width), height_(height), px_(std::size_t(width) * height, fill) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb& at(int x, int y) { return px_[std::size_t(y) * width_ + x]; }
  const Rgb& at(int x, int y) const { return px_[std::size_t(y) * width_ + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  void blend(int x, int y, Rgb c, float alpha);
  void add(int x, int y, Rgb c);
  // Paints `colour` through a mask placed at (x, y), alpha = mask × opacity.
  void paint(const Mask& mask, int x, int y, Rgb colour, float opacity = 1);
  // Adds light through a mask (glows).
  void addLight(const Mask& mask, int x, int y, Rgb colour);

 private:
  int width_, height_;
  std::vector<Rgb> px_;
};

struct Point {
  float x, y;
};

// Anti-aliased coverage of a polygon (even-odd rule), 4×4 samples a pixel.
Mask polygonMask(int width, int height, const std::vector<Point>& points);
// The points of an ellipse, for polygonMask.
std::vector<Point> ellipsePoints(float cx, float cy, float rx, float ry, int steps = 48);

// Smooth periodic value noise in 0…1 with the given number of cells across
// (it tiles over `period` pixels when period is a multiple of the cell size).
class Noise {
 public:
  explicit Noise(unsigned seed);
  float value(float x, float y, int cells, float period) const;
  // Sum of octaves, each twice as fine and half as strong.
  float fractal(float x, float y, int cells, float period, int octaves) const;

 private:
  std::vector<float> lattice_;  // 256 × 256
};

}  // namespace content
