// Test and benchmark helpers for LZSS3: a small reference decoder written
// from the stream description (with an in-place mode), and generated data
// shaped like the landscape's maps.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace content::lzss3test {

// Decodes into buf[0, capacity); the stream is read from buf + at (in place
// when at + streamSize == capacity). Returns the bytes written, or -1 when a
// write lands on stream bytes not yet read.
inline long decodeInBuffer(uint8_t* buf, size_t capacity, size_t at, size_t streamSize) {
  uint8_t window[8192];
  std::memset(window, ' ', 7800);
  unsigned r = 7800;
  size_t in = at, end = at + streamSize, out = 0;
  bool overtaken = false;
  auto put = [&](uint8_t b) {
    if (out >= capacity) return false;
    if (out >= in && out < end) overtaken = true;
    buf[out++] = b;
    window[r] = b;
    r = (r + 1) & 8191;
    return true;
  };
  unsigned bit = 8, flags = 0;
  while (in < end) {
    if (bit == 8) {
      flags = buf[in++];
      bit = 0;
      if (in >= end) break;
    }
    if ((flags >> bit++) & 1) {
      uint8_t b = buf[in++];
      if (!put(b)) break;
      continue;
    }
    if (in + 2 > end) break;
    unsigned b0 = buf[in], b1 = buf[in + 1], distance, count;
    in += 2;
    if ((b1 & 7) != 7) {
      distance = b0 + 256 * (b1 >> 3);
      count = (b1 & 7) + 3;
    } else if (!(b1 & 0x80)) {
      distance = b0;
      count = ((b1 >> 3) & 15) + 10;
    } else {
      if (in + 1 > end) break;
      unsigned b2 = buf[in++];
      distance = b0 + 256 * (b2 >> 3);
      unsigned l = (b1 & 0x78) | (b2 & 7);
      if (l < 127) {
        count = l + 10;
      } else {
        if (in + 1 > end) break;
        count = buf[in++] + 137u;
      }
    }
    if (distance != 0) {
      for (unsigned k = 0; k < count; ++k) put(window[(r - distance) & 8191]);
    } else {
      for (unsigned k = 0; k < count + 16 && in < end; ++k) {
        uint8_t b = buf[in++];
        put(b);
      }
      bit = 8;
    }
  }
  return overtaken ? -1 : static_cast<long>(out);
}

inline std::vector<uint8_t> decode(const std::vector<uint8_t>& stream, size_t capacity) {
  std::vector<uint8_t> buf(capacity + stream.size());
  std::copy(stream.begin(), stream.end(), buf.begin() + capacity);
  long n = decodeInBuffer(buf.data(), capacity, capacity, stream.size());
  buf.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return buf;
}

// A side × side height map: fractal value noise with a sea level, terraces
// and a little grain, the way a landscape's height and colour maps look.
inline std::vector<uint8_t> mapLike(unsigned side, uint32_t seed, bool colour) {
  std::mt19937 rng(seed);
  std::vector<float> height(static_cast<size_t>(side) * side, 0.0f);
  float amplitude = 1.0f;
  for (unsigned cells = 4; cells <= side / 4 && cells <= 256; cells *= 2, amplitude *= 0.5f) {
    std::vector<float> lattice(static_cast<size_t>(cells) * cells);
    for (float& v : lattice) v = std::uniform_real_distribution<float>(-1, 1)(rng);
    const float scale = static_cast<float>(cells) / side;
    for (unsigned y = 0; y < side; ++y) {
      for (unsigned x = 0; x < side; ++x) {
        float fx = x * scale, fy = y * scale;
        unsigned x0 = static_cast<unsigned>(fx), y0 = static_cast<unsigned>(fy);
        float tx = fx - x0, ty = fy - y0;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto at = [&](unsigned gx, unsigned gy) {
          return lattice[(gy % cells) * cells + (gx % cells)];
        };
        float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
        float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
        height[static_cast<size_t>(y) * side + x] += amplitude * (top + (bottom - top) * ty);
      }
    }
  }
  std::vector<uint8_t> out(height.size());
  for (size_t i = 0; i < height.size(); ++i) {
    float h = std::fmax(height[i] * 110.0f + 100.0f, 64.0f);  // the sea is flat
    if (colour) {
      unsigned band = static_cast<unsigned>(h) / 24;  // terrain colour ramps
      unsigned shade = (static_cast<unsigned>(h) % 24) / 3 + ((rng() & 7) == 0 ? 1 : 0);
      out[i] = static_cast<uint8_t>(band * 16 + shade);
    } else {
      out[i] = static_cast<uint8_t>(std::fmin(h, 255.0f));
    }
  }
  return out;
}

}  // namespace content::lzss3test
