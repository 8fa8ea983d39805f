#include "player/mod_patterns.h"

#include <cstring>

namespace player {
namespace {
constexpr size_t kOrderCount = 950;
constexpr size_t kOrders = 952;
constexpr size_t kTag = 1080;
constexpr size_t kPatterns = 1084;

int channelsOfTag(const uint8_t* t) {
  auto is = [t](const char* s) { return std::memcmp(t, s, 4) == 0; };
  if (is("M.K.") || is("M!K!") || is("FLT4") || is("4CHN")) return 4;
  if (is("6CHN")) return 6;
  if (is("8CHN") || is("OCTA") || is("CD81") || is("FLT8")) return 8;
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (digit(t[0]) && t[1] == 'C' && t[2] == 'H' && t[3] == 'N') return t[0] - '0';
  if (digit(t[0]) && digit(t[1]) && t[2] == 'C' && t[3] == 'H')
    return (t[0] - '0') * 10 + t[1] - '0';
  return 0;
}
}  // namespace

bool ModPatterns::parse(const uint8_t* data, size_t size) {
  channels_ = patterns_ = 0;
  cells_.clear();
  if (size < kPatterns) return false;
  int channels = channelsOfTag(data + kTag);
  if (channels <= 0 || channels > 32) return false;
  if (data[kOrderCount] == 0 || data[kOrderCount] > 128) return false;
  int highest = 0;
  for (size_t i = 0; i < 128; ++i)
    highest = data[kOrders + i] > highest ? data[kOrders + i] : highest;
  size_t bytes = size_t(highest + 1) * 64 * size_t(channels) * 4;
  if (size - kPatterns < bytes) return false;
  channels_ = channels;
  patterns_ = highest + 1;
  cells_.assign(data + kPatterns, data + kPatterns + bytes);
  return true;
}

ModEvent ModPatterns::at(int pattern, int row, int channel) const {
  ModEvent e;
  if (pattern < 0 || pattern >= patterns_ || row < 0 || row >= 64 || channel < 0 ||
      channel >= channels_)
    return e;
  const uint8_t* c =
      &cells_[((size_t(pattern) * 64 + size_t(row)) * size_t(channels_) + size_t(channel)) * 4];
  // The two nibbles can spell 32 ... 255 in a damaged module; a module has
  // 31 samples, so such a number names none (the block's instruments stay
  // within 0 ... 31).
  uint8_t sample = uint8_t((c[0] & 0xF0) | (c[2] >> 4));
  e.sample = sample <= 31 ? sample : 0;
  e.period = uint16_t(((c[0] & 0x0F) << 8) | c[1]);
  e.effect = c[2] & 0x0F;
  e.param = c[3];
  return e;
}

}  // namespace player
