// The eight portraits: one head template (the mesh's feature points and
// the features painted on them) stretched and moved per person, with each
// person's own skin, hair, eyes, mouth and clothes.
#include <algorithm>
#include <cmath>

#include "content/morph.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// The template's 40 points; 0 ... 3 are the corners, 4, 31, 34 and 36 sit
// on the edges, the others on the hair line, the face and the shoulders.
const Point kTemplate[40] = {
    {0, 0},     {232, 0},   {0, 200},   {232, 200}, {116, 0},   {70, 40},  {116, 24},  {162, 40},
    {100, 50},  {132, 50},  {80, 75},   {152, 75},  {70, 100},  {95, 88},  {137, 88},  {162, 100},
    {104, 128}, {45, 65},   {70, 125},  {162, 125}, {187, 65},  {96, 150}, {136, 150}, {80, 150},
    {152, 150}, {30, 95},   {102, 178}, {130, 178}, {202, 95},  {60, 160}, {172, 160}, {0, 120},
    {30, 140},  {202, 140}, {232, 120}, {116, 188}, {116, 200}, {85, 175}, {147, 175}, {126, 126},
};

// Every style gets the cap of hairFront(); kLong, kCurly and kBun also paint something in
// hairBack(), while kShort and kReceding change the fringe line.
enum Hair { kShort, kLong, kCurly, kBun, kReceding };

// What sets one head apart from the template. Colours are 0xRRGGBB; mouthWidth and eyeSize are
// factors on template sizes, browLift is in pixels, positive upwards.
struct Person {
  float sx, sy, dx, dy;  // the head's stretch and shift
  unsigned skin, hair, eyes, lips, clothes, backTop, backBottom;
  Hair style;
  bool beard, glasses;
  float mouthWidth, eyeSize, browLift;
};

const Person kPeople[kMorphPeople] = {
    {1.00f, 1.00f, 0, 0, 0xE8B898, 0x6A4020, 0x3A6A9A, 0xB85A5A, 0x2A3A6A, 0x9AB0C8, 0x3A4A68,
     kLong, false, false, 1.00f, 1.05f, 0},
    {1.08f, 0.97f, 3, 2, 0xB07850, 0x1A1210, 0x3A2410, 0x8A4A40, 0x6A2A20, 0xD8B078, 0x6A4028,
     kShort, true, false, 1.05f, 0.95f, 1},
    {0.92f, 1.02f, -3, -2, 0xF0C8A0, 0x101014, 0x2A1A10, 0xC85060, 0x8A2040, 0xE8A0B8, 0x603048,
     kBun, false, false, 0.90f, 0.90f, 0},
    {1.05f, 1.04f, 2, 3, 0xF0C0A8, 0xD8B060, 0x4A7AA8, 0xB86A60, 0x2A5A3A, 0x88B898, 0x2A4838,
     kShort, false, true, 1.00f, 1.00f, 2},
    {0.96f, 0.99f, -2, 0, 0x704030, 0x0A0808, 0x2A1408, 0x6A3028, 0xC89020, 0xE8C870, 0x805010,
     kCurly, false, false, 1.10f, 1.10f, -1},
    {1.02f, 0.96f, 4, -3, 0xD8A078, 0x3A2A1A, 0x4A3A20, 0xA05048, 0x4A2A6A, 0xB8A0D8, 0x3A2A58,
     kReceding, true, false, 0.95f, 0.95f, 1},
    {0.94f, 1.03f, -4, 1, 0xF8D0B8, 0xB04A20, 0x3A8A5A, 0xD06070, 0x1A5A7A, 0x98D0E0, 0x1A4860,
     kLong, false, false, 0.92f, 1.08f, 0},
    {1.10f, 1.01f, 1, 2, 0xE0B090, 0x8A8A88, 0x5A6A7A, 0xA86060, 0x4A4A50, 0xC8C8C8, 0x484850,
     kReceding, false, true, 1.02f, 0.92f, 2},
};

// Paints one person onto a borrowed 232x200 canvas; both references must outlive it. Positions are
// given in template coordinates and pass through t(), sizes through s(), and bare numbers added
// afterwards are pixels that do not stretch. Each step paints over the earlier ones, so the order
// of calls decides what is visible.
struct Painter {
  const Person& who;
  Canvas& c;
  // Stretches about (116, 100), then shifts. With sx = 1.08 and dx = 3, x = 166 goes to 116 + 54 +
  // 3 = 173.
  Point t(float x, float y) const {
    return {116 + (x - 116) * who.sx + who.dx, 100 + (y - 100) * who.sy + who.dy};
  }
  // One factor for both directions, the mean of the stretches, so round things stay round on a
  // stretched head: 1.08 and 0.97 give 1.025.
  float s(float r) const { return r * 0.5f * (who.sx + who.sy); }

  Mask ellipse(Point centre, float rx, float ry) const {
    return polygonMask(232, 200, ellipsePoints(centre.x, centre.y, rx, ry, 64));
  }
  // A lit ellipsoid: lambert light from the upper left, shaded edges.
  void shadedEllipse(Point centre, float rx, float ry, Rgb colour, float ambient = 0.35f) {
    Mask m = ellipse(centre, rx, ry).blurred(1);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 232; ++x) {
        float a = m.at(x, y);
        if (a <= 0) continue;
        float nx = (x - centre.x) / rx, ny = (y - centre.y) / ry;
        // The blurred mask reaches a little past the ellipse, where 1 - nx * nx - ny * ny is
        // negative; without the max the root would be NaN.
        float z = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
        // The light direction (-0.45, -0.5, 0.74) has a length of about 1, so light tops out at 1;
        // y grows downwards, hence the minus for light from above.
        float light = std::max(0.0f, -0.45f * nx - 0.5f * ny + 0.74f * z);
        c.blend(x, y,
                colour * (ambient + (1 - ambient) * light) +
                    hexColour(0xFFFFFF) * (0.12f * std::pow(light, 8)),
                a);
      }
  }

  // Sets every pixel without blending, so it has to come before all other steps.
  void background() {
    Rgb top = hexColour(who.backTop), bottom = hexColour(who.backBottom);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 232; ++x) {
        float d = std::hypot(x - 80.0f, y - 60.0f) / 220;
        c.at(x, y) = mix(top, bottom, std::clamp(0.3f * d + 0.7f * y / 200.0f, 0.0f, 1.0f));
      }
  }

  // Clothes, then neck, then collar opening, each over the last. The head is painted later and
  // covers the top of the neck.
  void body() {
    Point l = t(30, 150), r = t(202, 150), neck = t(116, 160);
    std::vector<Point> shoulders = {{l.x - 40, 200},
                                    {l.x - 30, l.y + 20},
                                    {l.x + 10, l.y},
                                    {neck.x - 20, neck.y + 12},
                                    {neck.x + 20, neck.y + 12},
                                    {r.x - 10, r.y},
                                    {r.x + 30, r.y + 20},
                                    {r.x + 40, 200}};
    shadedPolygon(shoulders, hexColour(who.clothes));
    // The neck, darker under the chin.
    Mask neckMask = polygonMask(232, 200,
                                {{neck.x - s(22), neck.y - 30},
                                 {neck.x + s(22), neck.y - 30},
                                 {neck.x + s(24), neck.y + 22},
                                 {neck.x - s(24), neck.y + 22}})
                        .blurred(1);
    c.paint(neckMask, 0, 0, hexColour(who.skin) * 0.62f);
    // A collar opening.
    c.paint(
        polygonMask(
            232, 200,
            {{neck.x - s(24), neck.y + 14}, {neck.x + s(24), neck.y + 14}, {neck.x, neck.y + 34}}),
        0, 0, hexColour(who.skin) * 0.7f);
  }

  // The shade falls from left to right and, from row 150, downwards: (0, 150) keeps the full
  // colour, (116, 150) gets 0.775 and (116, 200) would get 0.575. Rows above 150 come out lighter,
  // so the formula suits only shapes low in the picture.
  void shadedPolygon(const std::vector<Point>& points, Rgb colour) {
    Mask m = polygonMask(232, 200, points).blurred(1);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 232; ++x)
        if (m.at(x, y) > 0)
          c.blend(x, y, colour * (0.55f + 0.45f * (1 - x / 232.0f) - 0.2f * (y - 150) / 50.0f),
                  m.at(x, y));
  }

  // Only the hair that lies behind the head, so it has to follow body() and precede face().
  void hairBack() {
    Rgb hair = hexColour(who.hair);
    Point centre = t(116, 100);
    if (who.style == kLong) {
      std::vector<Point> p = ellipsePoints(centre.x, centre.y - 8, s(78), s(84), 64);
      for (auto& q : p) q.y = std::min(q.y, centre.y + 80);
      Mask m = polygonMask(232, 200, p).blurred(2);
      c.paint(m, 0, 0, hair * 0.6f);
    }
    if (who.style == kCurly) {
      Noise n(400);
      Mask m(232, 200);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 232; ++x) {
          float nx = (x - centre.x) / s(82), ny = (y - centre.y + 18) / s(80);
          float r =
              std::sqrt(nx * nx + ny * ny) + 0.18f * n.fractal(float(x), float(y), 16, 232, 2);
          // Full cover up to r = 0.995, none from 1.12, and a soft edge between.
          m.at(x, y) = std::clamp((1.12f - r) * 8, 0.0f, 1.0f);
        }
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 232; ++x)
          if (m.at(x, y) > 0)
            c.blend(x, y, hair * (0.6f + 1.4f * n.fractal(float(x), float(y), 58, 232, 2)),
                    m.at(x, y));
    }
    if (who.style == kBun) shadedEllipse(t(116, 8), s(26), s(20), hair);
  }

  void face() {
    Point centre = t(116, 110);
    Rgb skin = hexColour(who.skin);
    // Ears come first: at scale 1 they are centred on x = 66 and 166, the very edges of the face
    // ellipse, which then covers their inner halves.
    shadedEllipse(t(66, 108), s(9), s(16), skin * 0.9f);  // ears
    shadedEllipse(t(166, 108), s(9), s(16), skin * 0.9f);
    shadedEllipse(centre, s(50), s(80), skin, 0.45f);
    // Cheeks a little warmer.
    for (float ex : {86.0f, 146.0f}) {
      Point p = t(ex, 128);
      c.paint(ellipse(p, s(12), s(8)).blurred(5), 0, 0, hexColour(0xE06050), 0.15f);
    }
  }

  // Builds one closed outline, the top of the head from left to right and the fringe back from
  // right to left, and fills it with strands. It follows face() to cover the forehead and precedes
  // eyes() so the brows stay on top.
  void hairFront() {
    Rgb hair = hexColour(who.hair);
    Point top = t(116, 24);
    float reach = who.style == kReceding ? 0.55f : 1.0f;
    std::vector<Point> cap;
    for (int i = 0; i <= 32; ++i) {
      float a = kPi + kPi * i / 32;  // the upper half, left to right
      cap.push_back({top.x + s(56) * std::cos(a), top.y + s(60) + s(62) * std::sin(a)});
    }
    // The fringe line across the forehead.
    for (int i = 32; i >= 0; --i) {
      float u = i / 32.0f;
      float x = top.x - s(56) + s(112) * u;
      float wave = who.style == kShort ? 4 * std::sin(u * 18) : 0;
      float y = top.y + s(60) - s(30) * reach * std::sin(u * kPi) + wave - 6 * (1 - reach);
      cap.push_back({x, y + (who.style == kReceding ? -6.0f : 0.0f)});
    }
    // All five styles are listed, so everyone gets a cap; a new style has to be added here to get
    // one.
    if (who.style == kCurly || who.style == kBun || who.style == kLong || who.style == kShort ||
        who.style == kReceding) {
      Mask m = polygonMask(232, 200, cap).blurred(1);
      Noise n(300);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 232; ++x) {
          float a = m.at(x, y);
          if (a <= 0) continue;
          // Sampling x three times as fast and y half as fast draws the noise out into vertical
          // strands; 696 is the width 232 times the same 3.
          float strand = 0.75f + 0.5f * n.fractal(float(x) * 3, float(y) * 0.5f, 24, 696, 2);
          float light = std::clamp(1.1f - (y - top.y) / 70.0f - (x - top.x) / 180.0f, 0.4f, 1.2f);
          c.blend(x, y, hair * (strand * light), a * (who.style == kReceding ? 0.95f : 1.0f));
        }
    }
  }

  // Works from back to front: socket shade, white, iris, pupil, glint, lid, brow, glasses. side is
  // -1 for the left eye in the picture and 1 for the right.
  void eyes() {
    for (int side = -1; side <= 1; side += 2) {
      Point e = t(116 + side * 26, 86);
      float w = s(11) * who.eyeSize, h = s(5.5f) * who.eyeSize;
      c.paint(ellipse({e.x, e.y + 1}, w + 2, h + 3).blurred(2), 0, 0, hexColour(who.skin) * 0.6f,
              0.6f);
      c.paint(ellipse(e, w, h).blurred(1), 0, 0, hexColour(0xF4F0EC));
      c.paint(ellipse({e.x + 1, e.y}, h * 1.05f, h * 1.05f), 0, 0, hexColour(who.eyes));
      c.paint(ellipse({e.x + 1, e.y}, h * 0.5f, h * 0.5f), 0, 0, hexColour(0x080808));
      c.paint(ellipse({e.x - 1, e.y - 2}, 1.3f, 1.3f), 0, 0, hexColour(0xFFFFFF));
      // Upper lid line and brow.
      std::vector<Point> lid;
      // The outline goes out along the larger arc and returns along the smaller, so the lid is 1.8
      // pixels thick in the middle and runs to a point at both corners, where the sine is 0.
      for (int i = 0; i <= 12; ++i) {
        float a = kPi + kPi * i / 12;
        lid.push_back({e.x + (w + 1) * std::cos(a), e.y + (h + 1) * std::sin(a)});
      }
      for (int i = 12; i >= 0; --i) {
        float a = kPi + kPi * i / 12;
        lid.push_back({e.x + (w + 1) * std::cos(a), e.y + (h - 0.8f) * std::sin(a)});
      }
      c.paint(polygonMask(232, 200, lid), 0, 0, hexColour(0x1A1010));
      float by = e.y - s(12) - who.browLift;
      // side mirrors the brow, so the end at 11 faces the nose on both eyes. Top and bottom edges
      // are 3 pixels apart there, 3.5 in the middle and 2.5 at the outer end.
      c.paint(polygonMask(232, 200,
                          {{e.x - side * s(11), by + 2},
                           {e.x, by - 2},
                           {e.x + side * s(13), by + 1},
                           {e.x + side * s(13), by + 3.5f},
                           {e.x, by + 1.5f},
                           {e.x - side * s(11), by + 5}}),
              0, 0, hexColour(who.hair) * 0.8f);
      if (who.glasses) {
        Mask ring = ellipse(e, w + 7, h + 8);
        Mask inner = ellipse(e, w + 5, h + 6);
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 232; ++x)
            ring.at(x, y) = std::max(0.0f, ring.at(x, y) - inner.at(x, y));
        c.paint(ring, 0, 0, hexColour(0x181818));
      }
    }
    if (who.glasses) {
      Point l = t(116 - 10, 84), r = t(116 + 10, 84);
      c.paint(polygonMask(232, 200, {{l.x, l.y}, {r.x, r.y}, {r.x, r.y + 2}, {l.x, l.y + 2}}), 0, 0,
              hexColour(0x181818));
    }
  }

  void nose() {
    Rgb shadow = hexColour(who.skin) * 0.7f;
    Point bridge = t(120, 96), tip = t(118, 124);
    c.paint(polygonMask(232, 200,
                        {{bridge.x, bridge.y},
                         {bridge.x + 3, bridge.y},
                         {tip.x + 7, tip.y},
                         {tip.x + 1, tip.y + 2}})
                .blurred(2),
            0, 0, shadow, 0.8f);
    for (int side = -1; side <= 1; side += 2)
      c.paint(ellipse({tip.x + side * s(6), tip.y + 3}, 2.5f, 1.6f).blurred(1), 0, 0,
              hexColour(0x301810), 0.8f);
    c.paint(ellipse({tip.x - 2, tip.y - 2}, 3, 2.5f).blurred(1), 0, 0, hexColour(who.skin) * 1.15f,
            0.7f);
  }

  void mouth() {
    Point m = t(116, 152);
    float w = s(19) * who.mouthWidth;
    Rgb lips = hexColour(who.lips);
    std::vector<Point> upper, lower;
    for (int i = 0; i <= 16; ++i) {
      float u = i / 16.0f, x = m.x - w + 2 * w * u;
      float arc = std::sin(u * kPi);
      upper.push_back({x, m.y - 4.5f * arc + 1.5f * std::sin(u * 2 * kPi * 2) * arc});
    }
    // Back along the seam at m.y + 0.5, which the lower lip shares, so no skin shows between the
    // two.
    for (int i = 16; i >= 0; --i) {
      float u = i / 16.0f;
      upper.push_back({m.x - w + 2 * w * u, m.y + 0.5f});
    }
    for (int i = 0; i <= 16; ++i) lower.push_back({m.x - w + 2 * w * i / 16.0f, m.y + 0.5f});
    for (int i = 16; i >= 0; --i) {
      float u = i / 16.0f;
      lower.push_back({m.x - w + 2 * w * u, m.y + 6 * std::sin(u * kPi)});
    }
    c.paint(polygonMask(232, 200, upper).blurred(1), 0, 0, lips * 0.8f);
    c.paint(polygonMask(232, 200, lower).blurred(1), 0, 0, lips);
    c.paint(
        polygonMask(232, 200,
                    {{m.x - w, m.y}, {m.x + w, m.y}, {m.x + w, m.y + 1.2f}, {m.x - w, m.y + 1.2f}}),
        0, 0, hexColour(0x301010));
    c.paint(ellipse({m.x - 3, m.y + 3}, 4, 1.2f).blurred(1), 0, 0, hexColour(0xFFFFFF), 0.35f);
  }

  void beard() {
    if (!who.beard) return;
    Point chin = t(116, 170);
    Noise n(500);
    std::vector<Point> p = {t(68, 120),  t(78, 160),  t(100, 186), chin,
                            t(132, 186), t(154, 160), t(164, 120), t(150, 140),
                            t(136, 144), t(116, 140), t(96, 144),  t(82, 140)};
    p[3] = {chin.x, chin.y + 22};
    Mask m = polygonMask(232, 200, p).blurred(2);
    // The beard comes after the mouth and needs this hole to leave the lips visible. Half the
    // mouth is s(19) * mouthWidth, so at scale 1 a width of 1.05 makes 19.95 and just fits in 20;
    // a wider bearded mouth needs a larger hole.
    Mask mouthHole = ellipse(t(116, 153), s(20), s(7));
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 232; ++x) {
        float a = std::max(0.0f, m.at(x, y) - mouthHole.at(x, y));
        if (a > 0)
          c.blend(x, y, hexColour(who.hair) * (0.6f + 0.6f * n.value(float(x), float(y), 116, 232)),
                  a * 0.9f);
      }
  }
};

}  // namespace

// Paints back to front, then moves the mesh with the same t() as the features, so the points
// follow the face they mark. person is an unchecked index and must be 0 ... kMorphPeople - 1.
MorphPortrait paintMorphPortrait(int person) {
  MorphPortrait out;
  const Person& who = kPeople[person];
  Painter p{who, out.picture};
  p.background();
  p.body();
  p.hairBack();
  p.face();
  p.hairFront();
  p.eyes();
  p.nose();
  p.mouth();
  p.beard();
  for (int i = 0; i < 40; ++i) {
    Point q = p.t(kTemplate[i].x, kTemplate[i].y);
    Point edge = kTemplate[i];
    // Points on the template's edge are pinned there. With sx = 0.92 and dx = -3 the left edge
    // would otherwise move to 116 - 106.72 - 3 = 6.28 and leave a strip outside the mesh. Point 4
    // at (116, 0) is pinned in y only and still slides along the top.
    if (edge.x == 0 || edge.x == 232) q.x = edge.x;
    if (edge.y == 0 || edge.y == 200) q.y = edge.y;
    out.mesh[i] = {std::clamp(q.x, 0.0f, 232.0f), std::clamp(q.y, 0.0f, 200.0f)};
  }
  return out;
}

}  // namespace content
