/*
 * Serializes a song into a tracker module: title, sample headers, order list, channel tag, pattern
 * cells and finally the sample data. Callers can gather patterns through addPattern(), whose
 * returned index is what the order list stores. writeMod() checks limits as it goes and throws
 * std::invalid_argument on the first violation, so a caller never receives a partial module.
 * Headers and sample data are written in separate passes that must agree on order and padded
 * length.
 */
#include "content/module_writer.h"

#include <stdexcept>

#include "formats/mod_format.h"

namespace content {
namespace {

// Indexed by note number from 0. Twelve notes up halves the period: note 0 is 856, note 12 is 428
// and note 24 is 214.
constexpr uint16_t kPeriods[kModNotes] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

// Writes exactly `width` bytes: a longer name is cut, a shorter one padded with zeros. A name that
// fills the field gets no terminator.
void putName(Bytes& out, const std::string& name, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

// High byte first; bits above the low 16 are dropped, so callers must keep values within 65535.
void putWordBE(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

}  // namespace

uint16_t modPeriod(int note) {
  if (note < 0 || note >= kModNotes) throw std::invalid_argument("note out of range");
  return kPeriods[note];
}

// Equal channel counts are taken to mean equally many cells, since `other.cells` is indexed
// without its own bound.
bool ModPattern::operator==(const ModPattern& other) const {
  if (channels != other.channels) return false;
  for (size_t i = 0; i < cells.size(); ++i) {
    const ModCell& a = cells[i];
    const ModCell& b = other.cells[i];
    if (a.sample != b.sample || a.note != b.note || a.effect != b.effect || a.param != b.param)
      return false;
  }
  return true;
}

// Reuses an equal pattern's index, so repeats take no space. The search precedes the limit check,
// so a duplicate is still accepted when the song is full.
uint8_t addPattern(ModSong& song, const ModPattern& pattern) {
  for (size_t i = 0; i < song.patterns.size(); ++i)
    if (song.patterns[i] == pattern) return uint8_t(i);
  if (song.patterns.size() >= size_t(kModMaxPatterns))
    throw std::invalid_argument("more than 64 patterns");
  song.patterns.push_back(pattern);
  return uint8_t(song.patterns.size() - 1);
}

Bytes writeMod(const ModSong& song) {
  if (song.channels != 4 && song.channels != 6 && song.channels != 8)
    throw std::invalid_argument("channels must be 4, 6 or 8");
  if (song.samples.size() > size_t(kModMaxSamples))
    throw std::invalid_argument("more than 31 samples");
  if (song.patterns.size() > size_t(kModMaxPatterns) || song.patterns.empty())
    throw std::invalid_argument("pattern count out of range");
  if (song.orders.empty() || song.orders.size() > 128)
    throw std::invalid_argument("order count out of range");

  Bytes out;
  putName(out, song.title, formats::kModTitleBytes);
  for (int s = 0; s < formats::kModSamples; ++s) {
    // Unused slots still get a full header, because everything after them sits at a fixed offset.
    if (size_t(s) >= song.samples.size()) {
      putName(out, "", formats::kModSampleNameBytes);
      putWordBE(out, 0);
      out.push_back(0);
      out.push_back(0);
      putWordBE(out, 0);
      putWordBE(out, 1);
      continue;
    }
    const ModSample& sample = song.samples[size_t(s)];
    // Lengths are stored in 16-bit words, so an odd size is rounded up: 5 bytes become 6, stored
    // as 3. The largest storable length is 65535 words, or 131070 bytes.
    size_t bytes = (sample.data.size() + 1) & ~size_t(1);
    if (bytes > 131070) throw std::invalid_argument("sample over 128 KiB: " + sample.name);
    if (sample.volume > 64) throw std::invalid_argument("sample volume over 64");
    // Loop points are stored in words too, so both must be even. The end is held against the
    // rounded size, so a loop may include the padding byte.
    if (sample.loopLength && (sample.loopStart % 2 || sample.loopLength % 2 ||
                              sample.loopStart + sample.loopLength > bytes))
      throw std::invalid_argument("bad loop in sample " + sample.name);
    putName(out, sample.name, formats::kModSampleNameBytes);
    putWordBE(out, uint32_t(bytes / 2));
    out.push_back(0);  // finetune 0
    out.push_back(sample.volume);
    if (sample.loopLength) {
      putWordBE(out, sample.loopStart / 2);
      putWordBE(out, sample.loopLength / 2);
    } else {
      putWordBE(out, 0);
      // A loop length of one word is the format's mark for a sample that does not loop.
      putWordBE(out, 1);
    }
  }
  out.push_back(uint8_t(song.orders.size()));
  out.push_back(127);
  for (size_t i = 0; i < formats::kModOrderSlots; ++i) {
    // Slots past the song's end are filled with 0; only real entries are checked against the
    // patterns.
    uint8_t p = i < song.orders.size() ? song.orders[i] : 0;
    if (i < song.orders.size() && p >= song.patterns.size())
      throw std::invalid_argument("order names a missing pattern");
    out.push_back(p);
  }
  const char* tag = formats::modTagOf(song.channels);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));

  for (const ModPattern& pattern : song.patterns) {
    if (pattern.channels != song.channels)
      throw std::invalid_argument("pattern channel count differs from the song");
    for (const ModCell& cell : pattern.cells) {
      if (cell.sample > 31 || cell.effect > 15) throw std::invalid_argument("cell out of range");
      // A negative note means none and is written as period 0; one that is too high makes
      // modPeriod() throw.
      uint16_t period = cell.note < 0 ? 0 : modPeriod(cell.note);
      uint8_t bytes[formats::kModCellBytes];
      formats::encodeModCell(bytes, {cell.sample, period, cell.effect, cell.param});
      out.insert(out.end(), bytes, bytes + formats::kModCellBytes);
    }
  }
  for (const ModSample& sample : song.samples) {
    for (int8_t v : sample.data) out.push_back(uint8_t(v));
    // Matches the rounded length in the header; without this byte, every later sample would be
    // read one byte off.
    if (sample.data.size() % 2) out.push_back(0);
  }
  return out;
}

}  // namespace content
