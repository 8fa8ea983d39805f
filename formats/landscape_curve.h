// The landscape's path curves: piecewise cubics in time (16.16 frames), one
// file per camera coordinate. A segment is six little-endian 32-bit words:
// c0, c1, c2, c3, start and end time. Header-only, so the content generator
// checks its path with the very evaluation the flight uses.
// The file: a little-endian 32-bit segment count, then the segments.
#pragma once

#include <cstdint>

#include "formats/bytes.h"

namespace formats {

constexpr uint32_t kSegmentBytes = 24;

struct PathSegment {
  int32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  int32_t start = 0, end = 0;
};

// Segment count, the segment last used, the first segment (host view of
// count x 24 bytes in RAM).
struct PathCurve {
  int32_t count = 0;
  int32_t last = 0;
  const uint8_t* segments = nullptr;
};

inline int32_t readLe32(const uint8_t* p) { return int32_t(le32(p)); }

inline PathSegment segmentAt(const PathCurve& curve, int32_t k) {
  const uint8_t* p = curve.segments + kSegmentBytes * uint32_t(k);
  return {readLe32(p),      readLe32(p + 4),  readLe32(p + 8),
          readLe32(p + 12), readLe32(p + 16), readLe32(p + 20)};
}

// The cubic of one segment at u = t - start: every product in 64 bits,
// cut back to 32 bits after its shift; the sum wraps.
inline int32_t evalSegment(const PathSegment& s, int32_t t) {
  int32_t u = int32_t(uint32_t(t) - uint32_t(s.start));
  int32_t u2 = int32_t((int64_t(u) * u) >> 16);
  int32_t a = int32_t((int64_t(s.c0) * u) >> 24);
  int32_t cubic = int32_t((int64_t(a) * u2) >> 16);
  int32_t square = int32_t((int64_t(s.c1) * u2) >> 20);
  int32_t linear = int32_t((int64_t(s.c2) * u) >> 16);
  return int32_t(uint32_t(cubic) + uint32_t(square) + uint32_t(linear) + uint32_t(s.c3));
}

// The value at t: the segment last used when it holds t, else the first
// that does (searched from the start), else the first segment. A curve
// without segments is 0.
inline int32_t evalCurve(PathCurve& curve, int32_t t) {
  if (curve.count <= 0 || curve.segments == nullptr) return 0;
  if (curve.last < 0 || curve.last >= curve.count) curve.last = 0;
  PathSegment s = segmentAt(curve, curve.last);
  if (!(s.start <= t && t < s.end)) {
    curve.last = 0;
    for (int32_t k = 0; k < curve.count; ++k) {
      PathSegment c = segmentAt(curve, k);
      if (c.start <= t && t < c.end) {
        curve.last = k;
        break;
      }
    }
    s = segmentAt(curve, curve.last);
  }
  return evalSegment(s, t);
}

}  // namespace formats
