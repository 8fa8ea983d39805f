/*
 * Turns a list of sections into one long stream of song rows and cuts that stream into a
 * ProTracker module. composeStream gives each section its rows in turn and lets the drum, bass,
 * harmony and melody writers fill them through a shared Writer, whose rules settle who wins a
 * cell. buildModule then deals the stream out to the timeline's orders, adds pattern breaks and
 * marks on the control channel and hands the song to writeMod. The melody's random choices come
 * from the section's seed, so the same sections give the same notes.
 */
#include "content/music_compose.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "content/music_samples.h"
#include "formats/mod_format.h"

namespace content {
namespace {

// A new note on a channel ends the one before. Claps share the snare's channel, toms the kick's,
// crash and riser the hats', and the drum parts give way to each other for that reason.
enum Channel {
  kChKick = 0,
  kChSnare = 1,
  kChHats = 2,
  kChBass = 3,
  kChPad = 4,
  kChArp = 5,
  kChLead = 6
};

// The pans the first row sets; the other voiced channels keep their sides.
constexpr std::array<std::pair<int, uint8_t>, 5> kPans = {{{kChKick, kPanCentre},
                                                           {kChSnare, kPanCentre},
                                                           {kChHats, kPanHats},
                                                           {kChBass, kPanCentre},
                                                           {kChLead, kPanCentre}}};

// A 32-bit xorshift. A state of 0 would stay 0 for good, so the added constant gives seed 0 a
// working start.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

const int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};

// Rounds down for negative a too (b > 0): -1 / 7 gives -1 where plain division gives 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Degrees below the tonic work too: degree -1 in minor from tonic 57 is octave -1, scale step 6,
// so 57 - 12 + 10 = 55.
int degreeToMidi(int tonic, bool minor, int degree) {
  const int* scale = minor ? kMinorScale : kMajorScale;
  int octave = floorDiv(degree, 7);
  return tonic + 12 * octave + scale[degree - 7 * octave];
}

bool inChord(const Chord& c, int midi) {
  int pitchClass = ((midi - c.root) % 12 + 12) % 12;
  return pitchClass == 0 || pitchClass == 7 || pitchClass == (c.minor ? 3 : 4);
}

// Note index for an instrument, folded by octaves into the period table.
int8_t noteIndex(int instrument, int midi) {
  // Index 24 (C-3) stands for the instrument's base note. Twelve semitones above it gives 36, one
  // past the table, and folds back to 24.
  int n = 24 + midi - instrumentBaseNote(instrument);
  while (n < 0) n += 12;
  while (n >= kModNotes) n -= 12;
  return int8_t(n);
}

// Midi note of pitch class `pc` (relative to root) in [low, low + 12).
int inRange(int midi, int low) {
  while (midi < low) midi += 12;
  while (midi >= low + 12) midi -= 12;
  return midi;
}

// A window on one section: rows count from its start, and note(), effect() and cut() drop writes
// outside it, so the parts may run past a short last bar. note() replaces whatever the cell holds,
// while effect() and cut() take only free cells; the later of two notes therefore wins.
struct Writer {
  std::vector<SongRow>& rows;
  int base;  // first row of the section
  int level;
  const Section& s;

  int scaled(int volume, int row) const {
    // Volume 60 at level 48 gives 45; halfway through a fade-out it becomes 22, rounded down.
    int v = volume * level / 64;
    if (s.fadeOut) v = v * (s.length() - row) / (s.length());
    return std::clamp(v, 0, 64);
  }
  ModCell& cell(int row, int ch) { return rows[size_t(base + row)][size_t(ch)]; }
  void note(int row, int ch, int instrument, int midi, int volume) {
    if (row < 0 || row >= s.length()) return;
    ModCell& c = cell(row, ch);
    c.sample = uint8_t(instrument);
    c.note = noteIndex(instrument, midi);
    c.effect = 0x0C;
    c.param = uint8_t(scaled(volume, row));
  }
  void drum(int row, int ch, int instrument, int volume) { note(row, ch, instrument, 60, volume); }
  void effect(int row, int ch, uint8_t fx, uint8_t param) {
    if (row < 0 || row >= s.length()) return;
    ModCell& c = cell(row, ch);
    // Both fields are tested because an arpeggio is effect 0 with a parameter.
    if (c.effect == 0 && c.param == 0) {
      c.effect = fx;
      c.param = param;
    }
  }
  void cut(int row, int ch) {
    if (row < 0 || row >= s.length()) return;
    ModCell& c = cell(row, ch);
    if (c.note < 0 && c.effect == 0 && c.param == 0) c.effect = 0x0C;  // C00
  }
};

const Chord& chordAt(const Section& s, int bar) {
  // Chords repeat in turn: with four chords of two bars each, bar 9 has 9 / 2 = 4 and is back on
  // the first. chords must not be empty; composeStream checks that.
  return s.chords[size_t((bar / std::max(1, s.barsPerChord)) % int(s.chords.size()))];
}

// ---------------------------------------------------------------- drums ----
void writeDrums(Writer& w, int bar, bool lastBar) {
  const Section& s = w.s;
  int r0 = bar * 16;
  bool fill = lastBar && s.fillAtEnd;
  for (int r = 0; r < 16; ++r) {
    int row = r0 + r;
    // The last bar can be shorter than 16 rows, and the fill takes the last eight that exist. With
    // 56 rows, bar 3 has 8 and the fill starts at once.
    int barRows = std::min(16, s.length() - r0);
    bool fillZone = fill && r >= barRows - 8;
    switch (s.drums) {
      case Drums::None:
        break;
      case Drums::Kick:
        if (r % 4 == 0) w.drum(row, kChKick, kKick, 60);
        break;
      case Drums::House:
      case Drums::Dancer:
        if (r % 4 == 0) w.drum(row, kChKick, kKick, 64);
        if (!fillZone && (r == 4 || r == 12))
          w.drum(row, kChSnare, s.drums == Drums::Dancer ? kClap : kSnare, 56);
        if (s.drums == Drums::Dancer && (r == 7 || r == 14)) w.drum(row, kChSnare, kClap, 36);
        if (s.drums == Drums::House && bar % 2 == 1 && r == 14) w.drum(row, kChSnare, kClap, 30);
        break;
      case Drums::Breakbeat:
        if (r == 0 || r == 10 || (bar % 2 == 1 && r == 7)) w.drum(row, kChKick, kKick, 64);
        if (!fillZone && (r == 4 || r == 12)) w.drum(row, kChSnare, kSnare, 58);
        if (!fillZone && (r == 9 || r == 15)) w.drum(row, kChSnare, kSnare, 18);
        break;
      case Drums::HalfTime:
        if (r == 0 || (bar % 2 == 1 && r == 11)) w.drum(row, kChKick, kKick, 62);
        if (!fillZone && r == 8) w.drum(row, kChSnare, kSnare, 58);
        break;
    }
    // The riser sounds on the hats' channel through the last bar; a hat there would cut it off.
    if (s.hats && !(lastBar && s.riserAtEnd)) {
      if (s.drums == Drums::Breakbeat) {
        w.drum(row, kChHats, kClosedHat, r % 2 == 0 ? 40 : 22);
      } else if (r % 4 == 2) {
        w.drum(row, kChHats, r == 14 && bar % 4 == 3 ? kOpenHat : kClosedHat, 42);
      } else if (r % 2 == 1) {
        w.drum(row, kChHats, kShaker, 24);
      }
    }
    if (fillZone) {
      int v = 20 + (r - (barRows - 8)) * 5;
      w.drum(row, kChSnare, kSnare, v);
      if (r == barRows - 4 || r == barRows - 2) w.drum(row, kChKick, kTom, 44);
    }
  }
  // Written after the loop, so that the crash replaces a hat on row 0.
  if (bar == 0 && s.crashAtStart) w.drum(0, kChHats, kCrash, 52);
  if (lastBar && s.riserAtEnd) w.drum(r0, kChHats, kRiser, 50);
}

// ----------------------------------------------------------------- bass ----
void writeBass(Writer& w, int bar) {
  const Section& s = w.s;
  if (s.bass == BassLine::None) return;
  const Chord& c = chordAt(s, bar);
  int root = inRange(c.root, 33);
  int fifth = root + 7;
  int r0 = bar * 16;
  int inst = s.bassInstrument;
  switch (s.bass) {
    case BassLine::Octaves:
      for (int r = 0; r < 16; r += 2)
        w.note(r0 + r, kChBass, inst, r % 4 == 0 ? root : root + 12, r % 4 == 0 ? 60 : 46);
      break;
    case BassLine::Offbeat:
      for (int r = 2; r < 16; r += 4)
        w.note(r0 + r, kChBass, inst, root, 58), w.cut(r0 + r + 1, kChBass);
      break;
    case BassLine::Sustain:
      w.note(r0, kChBass, inst, root, 60);
      if (bar % 2 == 1) w.note(r0 + 12, kChBass, inst, fifth - 12 >= 28 ? fifth - 12 : fifth, 50);
      break;
    case BassLine::Syncopated: {
      const int rowsAt[6] = {0, 3, 6, 8, 11, 14};
      const int pitch[6] = {root, root, root + 12, root, fifth, root + 12};
      for (int i = 0; i < 6; ++i) {
        w.note(r0 + rowsAt[i], kChBass, inst, pitch[i], i == 0 ? 62 : 50);
        // The cut for row 6 falls on row 8 and the one for row 14 on the next bar's first row; a
        // note written there afterwards replaces it.
        w.cut(r0 + rowsAt[i] + 2, kChBass);
      }
      break;
    }
    case BassLine::None:
      break;
  }
}

// ------------------------------------------------------------- harmony ----
void writeHarmony(Writer& w, int bar) {
  const Section& s = w.s;
  const Chord& c = chordAt(s, bar);
  int r0 = bar * 16;
  // The pad starts again only when the chord changes. Its channel plays one note at a time, so
  // major or minor is chosen by the instrument.
  bool chordChange = bar % std::max(1, s.barsPerChord) == 0;
  if (s.pad == Pad::Chords && chordChange)
    w.note(r0, kChPad, c.minor ? kPadMinor : kPadMajor, inRange(c.root, 55), 52);
  if (s.pad == Pad::Choir && chordChange) w.note(r0, kChPad, kChoir, inRange(c.root + 7, 60), 50);
  int third = c.minor ? 3 : 4;
  int root = inRange(c.root, 69);
  if (s.arp == Arp::Pluck) {
    // Each bar enters the figure two steps later, so it repeats after four bars: bar 1 starts on
    // 7.
    const int steps[8] = {0, third, 7, 12, 19, 12, 7, third};
    for (int r = 0; r < 16; ++r)
      w.note(r0 + r, kChArp, kPluck, root + steps[(r + bar * 2) % 8],
             r % 4 == 0 ? 44 : (r % 2 == 0 ? 32 : 24));
  } else if (s.arp == Arp::Bell) {
    const int rowsAt[3] = {0, 6, 12};
    const int pitch[3] = {12, 7, third + 12};
    for (int i = 0; i < 3; ++i)
      w.note(r0 + rowsAt[i], kChArp, kBell, root + pitch[(i + bar) % 3], 40);
  }
}

// ---------------------------------------------------------------- melody ---
struct MotifNote {
  int start, length, step;
};

// Pairs of start and length. Each rhythm runs without gaps from its first note to row 32; the
// fourth alone starts late, on row 2, which decides whether writeMelody cuts at the end of a
// phrase.
const std::vector<std::vector<std::pair<int, int>>>& rhythms() {
  static const std::vector<std::vector<std::pair<int, int>>> r = {
      {{0, 6}, {6, 2}, {8, 4}, {12, 4}, {16, 6}, {22, 2}, {24, 8}},
      {{0, 3}, {3, 3}, {6, 2}, {8, 8}, {16, 3}, {19, 3}, {22, 2}, {24, 4}, {28, 4}},
      {{0, 8}, {8, 4}, {12, 2}, {14, 2}, {16, 12}, {28, 4}},
      {{2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}, {16, 8}, {24, 2}, {26, 2}, {28, 4}},
      {{0, 4}, {4, 4}, {8, 6}, {14, 2}, {16, 4}, {20, 2}, {22, 2}, {24, 8}},
  };
  return r;
}

// The rhythm takes the first draw and each note one more, so another draw in between would change
// the melodies.
std::vector<MotifNote> makeMotif(uint32_t seed) {
  Rng rng(seed);
  const auto& rhythm = rhythms()[size_t(rng.below(int(rhythms().size())))];
  const int steps[9] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
  std::vector<MotifNote> m;
  for (auto [start, length] : rhythm) m.push_back({start, length, steps[rng.below(9)]});
  return m;
}

// Repeats one motif every 32 rows in a cycle of four variants: plain, some steps turned round, two
// degrees higher, and closing on the chord's root. The degree reached carries over from phrase to
// phrase.
void writeMelody(Writer& w) {
  const Section& s = w.s;
  if (s.lead == Lead::None) return;
  std::vector<MotifNote> motif = makeMotif(s.seed);
  int melodyTonic = s.tonic + 12;
  int degree = 4;  // start on the fifth
  int previous = -1;
  int chunks = (s.length() + 31) / 32;
  for (int k = 0; k < chunks; ++k) {
    int variant = k % 4;
    Rng vary(s.seed * 31u + uint32_t(k));
    int chunkStart = k * 32;
    int ref = variant == 2 ? degree + 2 : degree;
    int d = ref;
    for (size_t i = 0; i < motif.size(); ++i) {
      MotifNote n = motif[i];
      bool last = i + 1 == motif.size();
      int step = n.step;
      if (variant == 1 && vary.below(3) == 0) step = -step;
      d += step;
      // Keep the line in a singable range: reflect at the edges.
      if (d > 7) d -= 3;
      if (d < -3) d += 3;
      int row = chunkStart + n.start;
      if (row >= s.length()) break;
      const Chord& c = chordAt(s, row / 16);
      int midi = degreeToMidi(melodyTonic, s.minorKey, d);
      // The fold above can land a moving line on the note it left: from 5, step 3 gives 8, folded
      // to 5, so it goes on to 6.
      if (step != 0 && midi == previous) {
        d += step > 0 ? 1 : -1;
        midi = degreeToMidi(melodyTonic, s.minorKey, d);
      }
      if (n.start % 4 == 0 || last) {
        // Beats land on a chord tone: try the nearest degrees, in the
        // direction the line moves first, and do not stand still when the
        // motif moves.
        int dir = step < 0 ? -1 : 1;
        // On the tonic chord, degree 3 is no chord tone: a rising line tries degree 4 first, a
        // falling one degree 2. If none of the five fits, the note stays as it is.
        for (int off : {0, dir, -dir, 2 * dir, -2 * dir}) {
          int m = degreeToMidi(melodyTonic, s.minorKey, d + off);
          if (step != 0 && m == previous) continue;
          if (inChord(c, m)) {
            d += off;
            midi = m;
            break;
          }
        }
      }
      if (last && variant == 3) {
        // Cadence: end the phrase on the chord's root.
        midi = inRange(c.root, melodyTonic - 3);
      }
      int length = n.length;
      previous = midi;
      w.note(row, kChLead, s.leadInstrument, midi, 50);
      // Effect 0 with 37 or 47 is an arpeggio over the minor or major third and the fifth. It
      // starts one row in, since the note's own row holds its volume.
      if (s.lead == Lead::Chip) {
        for (int r = 1; r < length; ++r) w.effect(row + r, kChLead, 0x00, c.minor ? 0x37 : 0x47);
      } else if (length >= 4) {
        for (int r = 2; r < length; ++r) w.effect(row + r, kChLead, 0x04, 0x34);
      }
      // A note is cut only if nothing follows it directly, neither the next motif note nor the
      // next phrase's first.
      bool nextStarts = i + 1 < motif.size() && motif[i + 1].start == n.start + length;
      if (!nextStarts && !(last && chunkStart + 32 < s.length() && motif[0].start == 0))
        w.cut(row + length, kChLead);
      if (s.arp == Arp::Echo) {
        w.note(row + 3, kChArp, s.leadInstrument, midi, 20);
        w.cut(row + 3 + std::min(length, 6), kChArp);
      }
    }
    degree = d;
  }
  w.cut(s.length() - 1, kChLead);
}

void writeFinalChord(Writer& w) {
  const Section& s = w.s;
  const Chord& c = s.chords[0];
  w.drum(0, kChKick, kKick, 64);
  w.drum(0, kChHats, kCrash, 56);
  w.note(0, kChBass, s.bassInstrument, inRange(c.root, 33), 60);
  w.note(0, kChPad, c.minor ? kPadMinor : kPadMajor, inRange(c.root, 55), 56);
  w.note(0, kChLead, s.leadInstrument, inRange(c.root, s.tonic + 12), 46);
  w.note(0, kChArp, kBell, inRange(c.root, 69) + 12, 44);
  int length = s.length();
  // Let everything ring and fade: volume slides down, one step a row.
  for (int r = 2; r < length; ++r) {
    w.effect(r, kChPad, 0x0A, 0x01);
    w.effect(r, kChLead, 0x0A, 0x02);
    w.effect(r, kChBass, 0x0A, 0x02);
  }
}

}  // namespace

std::vector<SongRow> composeStream(const std::vector<Section>& sections) {
  std::vector<SongRow> rows;
  for (const Section& s : sections) {
    if (s.chords.empty()) throw std::invalid_argument("section without chords");
    int base = int(rows.size());
    rows.resize(rows.size() + size_t(s.length()));
    // E8x sets the pan. Of the Writer's methods only note() can overwrite these cells, and the
    // check at the end catches that.
    if (base == 0)
      for (auto [ch, pan] : kPans)
        rows[0][size_t(ch)] = {.effect = 0x0E, .param = uint8_t(0x80 | pan)};
    Writer w{rows, base, s.level, s};
    if (s.finalChord) {
      writeFinalChord(w);
      continue;
    }
    // Parts that rest in this section stop sounding at its start.
    if (s.bass == BassLine::None) w.cut(0, kChBass);
    if (s.lead == Lead::None) w.cut(0, kChLead);
    if (s.arp == Arp::None) w.cut(0, kChArp);
    if (s.pad == Pad::None) w.cut(0, kChPad);
    int bars = (s.length() + 15) / 16;
    for (int bar = 0; bar < bars; ++bar) {
      writeDrums(w, bar, bar == bars - 1);
      writeBass(w, bar);
      writeHarmony(w, bar);
    }
    writeMelody(w);
    // scaled() lowers only notes that start during the fade; a held pad needs slides of its own.
    if (s.fadeOut)
      for (int r = 1; r < s.length(); r += 4) w.effect(r, kChPad, 0x0A, 0x01);
  }
  // A note on the first row would have taken the pan's place.
  for (auto [ch, pan] : kPans)
    if (!rows.empty() && (rows[0][size_t(ch)].effect != 0x0E || rows[0][size_t(ch)].note >= 0))
      throw std::invalid_argument("a song whose first row plays on a channel it pans");
  return rows;
}

Bytes buildModule(const std::string& title, const ModuleTimeline& timeline,
                  const std::vector<SongRow>& stream) {
  ModSong song;
  song.title = title;
  song.channels = kSongChannels;
  // The same instruments in every module: synthesised once.
  static const std::vector<ModSample> instruments = synthesiseInstruments();
  song.samples = instruments;
  size_t next = 0;
  for (size_t k = 0; k < timeline.orders.size(); ++k) {
    const OrderSpan& span = timeline.orders[k];
    ModPattern pattern(kSongChannels);
    for (int r = span.start; r < span.end; ++r) {
      if (next >= stream.size()) throw std::invalid_argument("stream shorter than the orders");
      const SongRow& row = stream[next++];
      for (int ch = 0; ch < kSongChannels; ++ch) pattern.at(r, ch) = row[size_t(ch)];
    }
    int nextStart = k + 1 < timeline.orders.size() ? timeline.orders[k + 1].start : 0;
    bool last = k + 1 == timeline.orders.size();
    if (span.end < kModRows || nextStart != 0 || last) {
      ModCell& c = pattern.at(span.end - 1, kControlChannel);
      c.effect = 0x0D;
      // The break's parameter is decimal in two nibbles: a next start on row 16 is written 0x16.
      c.param = uint8_t((nextStart / 10) << 4 | (nextStart % 10));
    }
    // Marks come after the break, so that a mark on the break's row is found and refused.
    for (const MusicMark& m : timeline.marks) {
      if (m.order != int(k)) continue;
      ModCell& c = pattern.at(m.row, kControlChannel);
      if (c.effect != 0 || c.param != 0)
        throw std::invalid_argument("mark shares its row with a pattern break");
      c.effect = formats::kShowMarkEffect;
      c.param = uint8_t(m.mark);
    }
    // Break and marks are in place before the comparison, so only orders alike in these too share
    // a pattern.
    song.orders.push_back(addPattern(song, pattern));
  }
  return writeMod(song);
}

}  // namespace content
