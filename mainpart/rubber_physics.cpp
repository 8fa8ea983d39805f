/*
 * Moves figures of points joined by springs, draws them and lets music push them. In a step,
 * stepSprings turns spring lengths into velocity changes, then stepPoints applies gravity and
 * walls, moves the points and leaves the box from which regions are copied and restored.
 * musicReaction changes the same points between steps. Positions are 16.16 fixed point from the
 * screen's centre.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mainpart/rubber.h"
#include "runtime/vga_services.h"

namespace mainpart {

// An entry is 65536 / length in pixels, indexed by the sides in half pixels, the smaller first: 10
// pixels along one axis is entry 20, 131072 / 20 = 6554. Coinciding points get the half-pixel
// value instead of a division by zero.
RubberLengthTable rubberLengthTable() {
  RubberLengthTable t{};
  for (int a = 0; a <= 64; ++a)
    for (int b = a; b <= 64; ++b)
      t[a * 65 + b] = (a == 0 && b == 0)
                          ? 131072u
                          : uint32_t(std::lround(131072.0 / std::sqrt(double(a * a + b * b))));
  return t;
}

uint32_t reciprocalLength(const RubberLengthTable& table, int32_t dx, int32_t dy) {
  // Magnitudes as unsigned so that the most negative value does not overflow.
  uint32_t ax = dx < 0 ? 0u - uint32_t(dx) : uint32_t(dx);
  uint32_t ay = dy < 0 ? 0u - uint32_t(dy) : uint32_t(dy);
  uint32_t p = std::min(ax, ay) >> 15, q = std::max(ax, ay) >> 15;  // half pixels
  // A side of 32.5 pixels or more is off the table. The smallest entry in reach is 1448, so 0 is
  // free to mean too long.
  if (q > 64) return 0;
  return table[p * 65 + q];
}

// Changes velocities but no positions, so the order of the springs does not matter. A spring's
// state keeps its last reciprocal length for the damping.
void stepSprings(RubberFigure& f, const RubberLengthTable& table) {
  for (uint32_t i = 0; i < f.s; ++i) {
    RubberSpring& s = f.springs[i];
    // Must come before the indexing: the file reader marks springs with ends outside the figure by
    // 0.
    if (s.state == 0) continue;
    RubberPoint& A = f.points[s.a];
    RubberPoint& B = f.points[s.b];
    const RubberSpringType& k = f.types[s.type];
    int32_t dx = int32_t(uint32_t(B.x) - uint32_t(A.x));
    int32_t dy = int32_t(uint32_t(B.y) - uint32_t(A.y));
    // The reciprocal falls as the spring stretches, so the limit is a lower bound: at limit 2185,
    // 29 pixels give 2260 and hold, 30 give 2185 and break.
    uint32_t r = reciprocalLength(table, dx, dy);
    // Too long to measure (0) breaks whatever limit a damaged file gives.
    if (r == 0 || int32_t(r) <= k.limit) {
      s.state = 0;  // broken for good
      continue;
    }
    uint32_t old = uint32_t(s.state);
    s.state = int32_t(r);
    // Unsigned throughout, as the step was always computed.
    uint32_t t = uint32_t((r - old) << 16) / r;
    uint32_t damp = uint32_t((uint64_t(t) * uint32_t(k.d)) >> 16);
    // With a = -30720, b = 3072 and no damping, 20 pixels give r = 3277 and force -1537 + 3072 =
    // 1535, a pull; 5 pixels give -6144 + 3072 = -3072, a push.
    uint32_t force = uint32_t(int32_t((int64_t(int32_t(r)) * k.a) >> 16)) + damp + uint32_t(k.b);
    int32_t F = int32_t(force);
    int32_t fy = int32_t((int64_t(dy) * F) >> 16);
    int32_t fx = int32_t((int64_t(dx) * F) >> 16);
    B.vy = int32_t(uint32_t(B.vy) - uint32_t(fy));
    A.vy = int32_t(uint32_t(A.vy) + uint32_t(fy));
    B.vx = int32_t(uint32_t(B.vx) - uint32_t(fx));
    A.vx = int32_t(uint32_t(A.vx) + uint32_t(fx));
  }
}

void stepPoints(RubberFigure& f, const RubberWorld& w) {
  int32_t minX = 160 << 16, maxX = -160 * 65536, minY = 100 << 16, maxY = -100 * 65536;
  auto absolute = [](int32_t v) { return v < 0 ? int32_t(0u - uint32_t(v)) : v; };
  for (uint32_t i = 0; i < f.n; ++i) {
    RubberPoint& p = f.points[i];
    int32_t vx = p.vx;
    int32_t vy = int32_t(uint32_t(p.vy) + uint32_t(w.g));
    // Walls test the position the last step left. Taking the magnitude rather than flipping the
    // sign keeps a point that already heads inwards from being sent back out.
    if (p.y <= w.top) {
      p.y = w.top;
      vy = absolute(vy);
      vx += vx >> w.sc;
    } else if (p.y >= w.bottom) {
      p.y = w.bottom;
      vy = -absolute(vy);
      vx += vx >> w.sc;
    }
    if (p.x <= w.left) {
      p.x = w.left;
      vx = absolute(vx);
      vy -= vy >> w.sc;
    } else if (p.x >= w.right) {
      p.x = w.right;
      vx = -absolute(vx);
      vy -= vy >> w.sc;
    }
    // A shift of 31 gives 0 or, for a negative velocity, -1, which brings it one unit nearer to
    // zero.
    vx -= vx >> w.sf;
    vy -= vy >> w.sf;
    p.vx = vx;
    p.vy = vy;
    p.x = int32_t(uint32_t(p.x) + uint32_t(vx));
    p.y = int32_t(uint32_t(p.y) + uint32_t(vy));
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // With no points the box comes out inverted (left 320, right 0), which gives an empty region.
  f.box.left = std::max((minX >> 16) + 160, 0);
  f.box.right = std::min((maxX >> 16) + 160, 319);
  f.box.top = std::max((minY >> 16) + 100, 0);
  f.box.bottom = std::min((maxY >> 16) + 100, 199);
}

RubberRegion rubberRegion(const RubberBox& b) {
  RubberRegion r{};
  r.top = std::max(b.top, 0);
  r.bottom = std::min(b.bottom, 200);
  // Four pixels share a byte address, and the span widens to even byte pairs with an exclusive
  // end: pixels 7 to 8 lie in bytes 1 and 2 and give 0 to 4.
  r.first = std::max((b.left / 4) & ~1, 0);
  r.last = std::min(((b.right / 4) + 2) & ~1, 80);
  return r;
}

RubberBox boxUnion(const RubberBox& a, const RubberBox& b) {
  return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
          std::max(a.bottom, b.bottom)};
}

void copyRegionToPage(pc::Machine& m, const uint8_t* compose, const RubberBox& box, uint32_t page) {
  RubberRegion r = rubberRegion(box);
  if (r.last <= r.first) return;
  for (uint32_t p = 0; p < 4; ++p) {
    // The four planes share the same video addresses, so the map mask picks which one the rows
    // reach.
    runtime::writeSequencer(m, 2, uint8_t(1 << p));
    for (int32_t row = r.top; row < r.bottom; ++row) {
      uint32_t at = uint32_t(row * 80 + r.first);
      m.writeBlock(runtime::kVideoBase + page + at, compose + p * runtime::kPlaneBlock + at,
                   uint32_t(r.last - r.first));
    }
  }
  // Leaves all four planes writable again for whatever draws next.
  runtime::writeSequencer(m, 2, 0x0F);
}

void restoreRegion(uint8_t* compose, const uint8_t* background, const RubberBox& box) {
  RubberRegion r = rubberRegion(box);
  if (r.last <= r.first) return;
  for (uint32_t p = 0; p < 4; ++p)
    for (int32_t row = r.top; row < r.bottom; ++row) {
      uint32_t at = p * runtime::kPlaneBlock + uint32_t(row * 80 + r.first);
      std::memcpy(compose + at, background + at, uint32_t(r.last - r.first));
    }
}

void drawFigure(const RubberFigure& f, uint8_t* target, Polygon& poly) {
  // A figure file with texture width 0 leaves both null.
  if (!f.texels || !f.texture) return;
  poly.polyCount = 3;
  poly.polyTextured = 1;
  poly.polyTarget = target;
  poly.texture = f.texture;
  // shown may be negative, which draws nothing, or exceed t, which is the real end of the list.
  for (int32_t i = 0; i < f.shown && uint32_t(i) < f.t; ++i) {
    const uint32_t* tri = f.triangles + 3 * i;
    for (int k = 0; k < 3; ++k) {
      const RubberPoint& p = f.points[tri[k]];
      poly.polyScreen[k] = {int16_t(p.x >> 16), int16_t(p.y >> 16)};
      poly.polyTexture[k] = {f.texels[tri[k]].u, f.texels[tri[k]].v};
    }
    if (polySetup(poly)) fillTexturedPlanar(poly);
  }
}

void startMusicReaction(RubberMusic& music, uint16_t position) {
  music.triggers.fill(0);
  music.direction = 1;
  music.lastFoot = 0;
  music.lastBeat = 0;
  // The next multiple of 8 rows, strictly ahead: position 69 gives 72.
  music.nextBeat = uint32_t(((position & 63) & ~7) + 8 + (position & ~63u));
  music.on = true;
}

void musicReaction(RubberMusic& music, runtime::PlayerAccess& player, RubberFigure& d,
                   const RubberWorld& world, uint32_t steps) {
  if (!music.on || !player.present()) return;
  bool dancer = d.n >= 35;
  auto add = [](int32_t& v, int32_t k) { v = int32_t(uint32_t(v) + uint32_t(k)); };
  // At most one beat is caught up per call. The direction turns even when the kick is held back
  // for coming within ten steps.
  if (player.position() > music.nextBeat) {
    music.direction = -music.direction;
    music.nextBeat += 8;
    if (steps - music.lastBeat > 10) {
      if (dancer) {
        int32_t kick = music.direction * 0xC000;
        add(d.points[10].vy, kick);
        add(d.points[31].vy, kick);
        add(d.points[9].vy, -kick);
        add(d.points[32].vy, -kick);
      }
      music.lastBeat = steps;
    }
  }
  if (dancer)
    for (int i : {20, 21})
      if (d.points[i].y > world.bottom - 0x18000) d.points[i].y = world.bottom;
  int channels = std::min<int>(player.channelCount(), 32);  // 32 flag bytes
  // Channel plus one, so that channel 0 still counts as a trigger.
  for (int ch = 0; ch < channels; ++ch)
    if (player.takeNoteFlag(ch)) music.triggers[player.instrument(ch) & 31] = uint8_t(ch + 1);
  // Taken out even if the kick is then refused, so a note too soon is dropped rather than delayed.
  uint8_t foot = std::exchange(music.triggers[8], 0);
  if (foot && steps - music.lastFoot > 10) {
    if (dancer) {
      add(d.points[21].vx, 0x10000);
      add(d.points[20].vx, -0x10000);
    }
    music.lastFoot = steps;
  }
  // The exchange stands first so that the trigger is cleared for a small figure too.
  if (std::exchange(music.triggers[19], 0) && dancer) {
    add(d.points[34].vx, 0xC000);
    add(d.points[33].vx, -0xC000);
  }
}

}  // namespace mainpart
