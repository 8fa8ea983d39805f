/*
 * Checks a module's head, keeps a copy of its raw pattern bytes and decodes single cells from that
 * copy on request. The caller's buffer is no longer needed once parse returns. After a failed
 * parse both counts are 0, so at() answers every position with an empty event.
 */
#include "player/mod_patterns.h"

#include <cstring>

#include "formats/mod_format.h"

namespace player {
namespace {
using formats::kModCellBytes;
using formats::kModOrderCountAt;
using formats::kModOrdersAt;
using formats::kModOrderSlots;
using formats::kModPatternsAt;
using formats::kModRows;
using formats::kModTagAt;
}  // namespace

bool ModPatterns::parse(const uint8_t* data, size_t size) {
  channels_ = patterns_ = 0;
  cells_.clear();
  if (size < kModPatternsAt) return false;
  int channels = formats::modChannelsOfTag(data + kModTagAt);
  if (channels <= 0 || channels > 32) return false;
  if (data[kModOrderCountAt] == 0 || data[kModOrderCountAt] > kModOrderSlots) return false;
  // The head holds no pattern count, so the highest number in all order slots gives it, including
  // slots after the song's end. Highest 2 with 4 channels means 3 * 64 * 4 * 4 = 3072 bytes.
  int highest = 0;
  for (size_t i = 0; i < kModOrderSlots; ++i)
    highest = data[kModOrdersAt + i] > highest ? data[kModOrdersAt + i] : highest;
  size_t bytes = size_t(highest + 1) * kModRows * size_t(channels) * kModCellBytes;
  // The subtraction cannot wrap, as size was checked against the head above. Bytes after the
  // patterns are allowed.
  if (size - kModPatternsAt < bytes) return false;
  channels_ = channels;
  patterns_ = highest + 1;
  cells_.assign(data + kModPatternsAt, data + kModPatternsAt + bytes);
  return true;
}

ModEvent ModPatterns::at(int pattern, int row, int channel) const {
  ModEvent e;
  if (pattern < 0 || pattern >= patterns_ || row < 0 || row >= kModRows || channel < 0 ||
      channel >= channels_)
    return e;
  // Cells lie row by row, channels side by side: pattern 1, row 5, channel 3 of 4 is cell 69 * 4 +
  // 3 = 279, at byte 1116.
  const uint8_t* c =
      &cells_[((size_t(pattern) * kModRows + size_t(row)) * size_t(channels_) + size_t(channel)) *
              kModCellBytes];
  // The two nibbles can spell 32 ... 255 in a damaged module; a module has
  // 31 samples, so such a number names none (the block's instruments stay
  // within 0 ... 31).
  const formats::ModCellFields f = formats::decodeModCell(c);
  e.sample = f.sample <= formats::kModSamples ? f.sample : 0;
  e.period = f.period;
  e.effect = f.effect;
  e.param = f.param;
  return e;
}

}  // namespace player
