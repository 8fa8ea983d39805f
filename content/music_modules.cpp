/*
 * Turns three hand-written arrangements into finished tracker modules and registers them. Each
 * song function returns a list of sections in playing order; composeStream lays them out as rows,
 * and buildModule cuts those rows to the matching timeline and adds its marks. A section has no
 * start time of its own: its place follows from the lengths of the sections before it, so changing
 * one length moves all that comes after it against the timeline. Chord progressions are written as
 * text and parsed while the section list is being built, and the module functions run when the
 * registry is filled.
 */
#include "content/music_modules.h"

#include <sstream>
#include <stdexcept>

#include "content/music_samples.h"
#include "content/music_timeline.h"

namespace content {
namespace {

// "Am F C G" -> chords rooted in octave 3.
std::vector<Chord> chords(const char* names) {
  // Splits on whitespace and keeps order and repeats. Repeats matter, because each entry takes its
  // own turn of barsPerChord bars: "C D Em Em Am B" holds Em for two bars.
  std::vector<Chord> out;
  std::istringstream in(names);
  std::string name;
  // Semitones above C, indexed by letter from A. The octave starts at C, so A and B get the
  // largest values and C gets 0.
  const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  while (in >> name) {
    // The letter indexes a seven-entry table below, so anything outside capital A to G has to stop
    // here. Lower-case names are rejected too. The exception leaves through the song function and
    // the module function that called it.
    if (name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad chord " + name);
    int pitchClass = pcs[name[0] - 'A'];
    // Next character to look at after the letter. It moves on only past an accidental, so the
    // minor check below works for both "Gm" and "Bbm".
    size_t i = 1;
    if (i < name.size() && name[i] == 'b') {
      // A flat is eleven semitones up instead of one down, which keeps the sum from going negative
      // before the remainder is taken. Bb gives 11 + 11 = 22, and 22 % 12 = 10.
      pitchClass += 11;
      ++i;
    }
    if (i < name.size() && name[i] == '#') {
      pitchClass += 1;
      ++i;
    }
    // Only the one character after the letter and accidental decides the mode: an m makes the
    // chord minor, and anything else, or the end of the name, makes it major. Text beyond that is
    // not examined.
    bool minor = i < name.size() && name[i] == 'm';
    // 48 is C3 and the remainder keeps each root within 48 to 59. Dm becomes 50, Am 57 and Bb 58.
    // An accidental that crosses the octave edge wraps round instead of leaving it, so Cb is 59
    // and not 47.
    out.push_back({48 + pitchClass % 12, minor});
  }
  return out;
}

}  // namespace

// D minor. The water (bars 0-19), the zoom (20 to 22.5, a drum break that
// runs away with it), the logo warp (22.5-32.5) and the final chord.
std::vector<Section> introSong() {
  // The same number chords() gives for the root of "Dm", so the melody's key and the harmony are
  // written in one octave. The sections add up to 33.5 bars, or 536 rows.
  const int d = 50;  // D3
  // Designated initializers have to follow the field order of Section, and a field left out keeps
  // its default, such as no drums, one bar per chord and a minor key. The zoom sets rows to 40,
  // which length() takes in place of its 3 bars: 40 / 16 = 2.5 bars, so its third chord gets only
  // 8 rows. From there on sections start in the middle of a bar, the warp at 22.5 and the theme at
  // 24.5.
  return {
      {.bars = 4,
       .chords = chords("Dm Bb"),
       .barsPerChord = 2,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = d,
       .level = 40,
       .riserAtEnd = true},  // dawn
      {.bars = 4,
       .chords = chords("Dm Bb F C"),
       .drums = Drums::Kick,
       .bass = BassLine::Sustain,
       .bassInstrument = kSubBass,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = d,
       .level = 46,
       .crashAtStart = true},  // drops
      {.bars = 6,
       .chords = chords("Dm Bb F C Gm A"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Echo,
       .pad = Pad::Chords,
       .tonic = d,
       .seed = 11,
       .level = 50,
       .fillAtEnd = true,
       .riserAtEnd = true},  // groove
      {.bars = 6,
       .chords = chords("Bb C Dm Dm Gm A"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Syncopated,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = d,
       .seed = 12,
       .level = 54,
       .crashAtStart = true,
       .fillAtEnd = true},  // bright
      {.bars = 3,
       .rows = 40,
       .chords = chords("Dm C Bb"),
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Syncopated,
       .bassInstrument = kSquareBass,
       .lead = Lead::Chip,
       .leadInstrument = kFlute,
       .tonic = d,
       .seed = 13,
       .level = 56,
       .crashAtStart = true,
       .fillAtEnd = true},  // zoom
      {.bars = 2,
       .chords = chords("Dm Bb"),
       .drums = Drums::HalfTime,
       .hats = true,
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = d,
       .level = 54,
       .crashAtStart = true},  // warp
      {.bars = 4,
       .chords = chords("F C Gm A"),
       .drums = Drums::HalfTime,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Echo,
       .pad = Pad::Chords,
       .tonic = d,
       .seed = 14,
       .level = 54},  // theme
      {.bars = 4,
       .chords = chords("Bb F Gm A"),
       .drums = Drums::Kick,
       .bass = BassLine::Sustain,
       .lead = Lead::Melody,
       .leadInstrument = kFlute,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = d,
       .seed = 15,
       .level = 46},  // settle
      {.bars = 1, .chords = chords("Dm"), .tonic = d, .level = 56, .finalChord = true},
  };
}

// A minor, moving to E minor for the cube and checkerboards and back.
std::vector<Section> mainSong() {
  // A3 and E3, equal to the roots chords() gives for Am and Em. The tonic is e in bars 44 to 58
  // and a elsewhere. The melody's key does not follow from the chords, so transposing a section
  // means changing both.
  const int a = 57, e = 52;
  // The bar numbers behind the sections are running sums of the lengths and have to be kept in
  // step by hand; the total is 116 bars, or 1856 rows. Seeds 21 and 22 are each used by two
  // sections whose first five chords also agree (bars 4 and 95, bars 20 and 36), so a change to
  // one of a pair usually belongs in the other as well. Where a section has more bars than chords
  // the list starts again: bars 78 to 86 play four chords twice and end on Am.
  return {
      {.bars = 2,
       .chords = chords("Am F"),
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = a,
       .level = 44,
       .riserAtEnd = true},  // 0-1: the melt
      {.bars = 2,
       .chords = chords("Am F"),
       .drums = Drums::Kick,
       .hats = true,
       .bass = BassLine::Sustain,
       .bassInstrument = kSubBass,
       .pad = Pad::Chords,
       .tonic = a,
       .level = 48,
       .crashAtStart = true},  // 2-3: the title
      {.bars = 6,
       .chords = chords("Am F C G Am E"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 21,
       .level = 52,
       .crashAtStart = true,
       .fillAtEnd = true},  // 4-9: the dots, mark 0 in bar 9
      {.bars = 2,
       .chords = chords("Dm E"),
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Syncopated,
       .bassInstrument = kSquareBass,
       .pad = Pad::Choir,
       .tonic = a,
       .level = 56,
       .crashAtStart = true,
       .fillAtEnd = true},  // 10-11: the shatter
      {.bars = 8,
       .chords = chords("Am F C G"),
       .barsPerChord = 2,
       .drums = Drums::HalfTime,
       .hats = true,
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = a,
       .level = 48,
       .crashAtStart = true,
       .riserAtEnd = true},  // 12-19: the landscape
      {.bars = 8,
       .chords = chords("Am F C G Dm F G Am"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 22,
       .level = 52,
       .crashAtStart = true,
       .fillAtEnd = true},  // 20-27
      {.bars = 8,
       .chords = chords("F G Em Am"),
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Syncopated,
       .lead = Lead::Chip,
       .leadInstrument = kFlute,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 23,
       .level = 52,
       .fillAtEnd = true,
       .riserAtEnd = true},  // 28-35: the valley
      {.bars = 6,
       .chords = chords("Am F C G Dm E"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 22,
       .level = 56,
       .crashAtStart = true,
       .fillAtEnd = true},  // 36-41: the summit
      {.bars = 2,
       .chords = chords("F Am"),
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = a,
       .level = 46,
       .fadeOut = true},  // 42-43: mark 6, the fade
      {.bars = 7,
       .chords = chords("Em C G D Em C B"),
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Syncopated,
       .bassInstrument = kSquareBass,
       .lead = Lead::Chip,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = e,
       .seed = 31,
       .level = 54,
       .crashAtStart = true,
       .fillAtEnd = true},  // 44-50: the cube
      {.bars = 6,
       .chords = chords("C D Em Em Am B"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Offbeat,
       .lead = Lead::Melody,
       .arp = Arp::Echo,
       .pad = Pad::Chords,
       .tonic = e,
       .seed = 32,
       .level = 54,
       .crashAtStart = true,
       .riserAtEnd = true},  // 51-56: the checkerboards
      {.bars = 2,
       .chords = chords("C B"),
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = e,
       .level = 46},  // 57-58: mark 9, the plasma fades in
      {.bars = 5,
       .chords = chords("Am Em F G Am"),
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .leadInstrument = kFlute,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 41,
       .level = 52,
       .crashAtStart = true,
       .fillAtEnd = true},  // 59-63: mark 0Ch in bar 63
      {.bars = 2,
       .chords = chords("F E"),
       .drums = Drums::HalfTime,
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = a,
       .level = 52,
       .crashAtStart = true,
       .riserAtEnd = true},  // 64-65: the star
      {.bars = 8,
       .chords = chords("C G Am F"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Offbeat,
       .lead = Lead::Chip,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .minorKey = true,
       .seed = 51,
       .level = 54,
       .crashAtStart = true,
       .fillAtEnd = true},  // 66-73: the rubber figures
      {.bars = 4,
       .chords = chords("F G Em Am"),
       .drums = Drums::Kick,
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Chords,
       .tonic = a,
       .level = 48,
       .riserAtEnd = true},  // 74-77: the stage
      {.bars = 9,
       .chords = chords("Am F G Em"),
       .drums = Drums::Dancer,
       .hats = true,
       .bass = BassLine::Syncopated,
       .lead = Lead::Melody,
       .arp = Arp::Echo,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 52,
       .level = 56,
       .crashAtStart = true,
       .fillAtEnd = true},  // 78-86: the dancer, kick and clap
      {.bars = 6,
       .chords = chords("F C Dm Am"),
       .barsPerChord = 2,
       .drums = Drums::HalfTime,
       .bass = BassLine::Sustain,
       .bassInstrument = kSubBass,
       .lead = Lead::Melody,
       .leadInstrument = kFlute,
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = a,
       .seed = 61,
       .level = 48,
       .crashAtStart = true},  // 87-92: the planet, mark 12h in bar 92
      {.bars = 2,
       .chords = chords("Dm E"),
       .bass = BassLine::Sustain,
       .pad = Pad::Chords,
       .tonic = a,
       .level = 46,
       .riserAtEnd = true},  // 93-94: mark 0Fh in bar 94
      {.bars = 5,
       .chords = chords("Am F C G Am"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 21,
       .level = 56,
       .crashAtStart = true,
       .fillAtEnd = true},  // 95-99: the waves
      {.bars = 8,
       .chords = chords("F G Em Am"),
       .barsPerChord = 2,
       .drums = Drums::Breakbeat,
       .hats = true,
       .bass = BassLine::Syncopated,
       .lead = Lead::Melody,
       .arp = Arp::Echo,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 71,
       .level = 54,
       .crashAtStart = true},  // 100-107: the morph, a portrait every ~2 bars
      {.bars = 5,
       .chords = chords("Dm G C Am E"),
       .drums = Drums::House,
       .hats = true,
       .bass = BassLine::Octaves,
       .lead = Lead::Melody,
       .arp = Arp::Pluck,
       .pad = Pad::Chords,
       .tonic = a,
       .seed = 72,
       .level = 56,
       .fillAtEnd = true},  // 108-112
      {.bars = 2,
       .chords = chords("F E"),
       .drums = Drums::HalfTime,
       .bass = BassLine::Sustain,
       .arp = Arp::Bell,
       .pad = Pad::Choir,
       .tonic = a,
       .level = 50,
       .riserAtEnd = true},  // 113-114: the last portrait
      {.bars = 1,
       .chords = chords("Am"),
       .tonic = a,
       .level = 58,
       .finalChord = true},  // 115: mark 15h on the chord, 16h behind it
  };
}

// D minor, calm: the liquid and the typing terminal for four and a half
// minutes, playing on until the credits fade it out.
std::vector<Section> creditsSong() {
  // D3, the root chords() gives for Dm. Both helpers below capture it, so the whole song keeps one
  // tonic.
  const int d = 50;
  // Builds a 16-bar block from what differs between verses. The four-chord progressions passed in
  // change every bar and so go round four times. Callers adjust the returned section when a verse
  // needs another bass or arpeggio.
  auto verse = [&](uint32_t seed, Lead lead, int leadInstrument, Drums drums, const char* prog,
                   int level) {
    // Two fields follow from the drums: hats play whenever there are drums, and half-time drums
    // get a sustained bass while the other patterns get octaves. The bass instrument stays at its
    // default of 1 unless the caller changes it.
    return Section{.bars = 16,
                   .chords = chords(prog),
                   .drums = drums,
                   .hats = drums != Drums::None,
                   .bass = drums == Drums::HalfTime ? BassLine::Sustain : BassLine::Octaves,
                   .lead = lead,
                   .leadInstrument = leadInstrument,
                   .arp = Arp::Echo,
                   .pad = Pad::Chords,
                   .tonic = d,
                   .seed = seed,
                   .level = level,
                   .crashAtStart = true,
                   .fillAtEnd = true};
  };
  // Builds an 8-bar rest between verses without drums or lead. At two bars a chord, a progression
  // of four names fills it exactly once.
  auto pause = [&](const char* prog, bool riser) {
    return Section{.bars = 8,
                   .chords = chords(prog),
                   .barsPerChord = 2,
                   .bass = BassLine::Sustain,
                   .bassInstrument = kSubBass,
                   .arp = Arp::Bell,
                   .pad = Pad::Choir,
                   .tonic = d,
                   .level = 44,
                   .riserAtEnd = riser};
  };
  // Sections play in the order they are pushed, and the bar ranges beside the calls are running
  // sums to be updated together with any length.
  std::vector<Section> song;
  song.push_back({.bars = 4,
                  .chords = chords("Dm Bb"),
                  .barsPerChord = 2,
                  .arp = Arp::Bell,
                  .pad = Pad::Chords,
                  .tonic = d,
                  .level = 44});                                                      // 0-3
  song.push_back(verse(81, Lead::Melody, kFlute, Drums::HalfTime, "Dm Bb F C", 48));  // 4-19
  // Held in a variable because verse() always sets the Echo arpeggio. push_back stores a copy, so
  // the change has to come before it; a later edit of b would not reach the song.
  Section b = verse(82, Lead::Melody, kLead, Drums::House, "Bb C Am Dm", 52);         // 20-35
  b.arp = Arp::Pluck;
  song.push_back(b);
  song.push_back(pause("Gm Dm Bb A", true));                                         // 36-43
  song.push_back(verse(83, Lead::Chip, kFlute, Drums::Breakbeat, "Dm Bb F C", 50));  // 44-59
  Section c = verse(84, Lead::Melody, kLead, Drums::Breakbeat, "Gm C F Dm", 52);     // 60-75
  // Replaces the octave bass that verse() chose for the breakbeat; the drums and hats stay as they
  // were.
  c.bass = BassLine::Syncopated;
  c.bassInstrument = kSquareBass;
  song.push_back(c);
  song.push_back(pause("Bb F C Dm", true));                                     // 76-83
  // The same block as bars 20 to 35 with a different seed, 85 instead of 82, including the change
  // of arpeggio. The two are separate copies, so an edit to one has to be repeated in the other.
  Section b2 = verse(85, Lead::Melody, kLead, Drums::House, "Bb C Am Dm", 52);  // 84-99
  b2.arp = Arp::Pluck;
  song.push_back(b2);
  song.push_back(verse(86, Lead::Melody, kFlute, Drums::HalfTime, "Dm Bb F C", 50));  // 100-115
  // The highest level among the verses, 54, and the only one with the Dancer drums. Bass and
  // arpeggio are both replaced before the push.
  Section climax = verse(87, Lead::Melody, kLead, Drums::Dancer, "Gm A Dm Bb", 54);   // 116-131
  climax.bass = BassLine::Syncopated;
  climax.arp = Arp::Pluck;
  song.push_back(climax);
  // Seven bars at two bars a chord cut the cycle short: Bb in 132 and 133, A in 134 and 135, Bb in
  // 136 and 137, then A for bar 138 alone. A is the dominant of D minor, so it leads straight into
  // the closing Dm.
  song.push_back({.bars = 7,
                  .chords = chords("Bb A"),
                  .barsPerChord = 2,
                  .bass = BassLine::Sustain,
                  .lead = Lead::Melody,
                  .leadInstrument = kFlute,
                  .arp = Arp::Bell,
                  .pad = Pad::Chords,
                  .tonic = d,
                  .seed = 88,
                  .level = 46});  // 132-138
  // 139: the close, struck a second before the script's last entry; it rings
  // on while the credits fade the music out.
  song.push_back({.bars = 1, .chords = chords("Dm"), .tonic = d, .level = 54, .finalChord = true});
  // 140 bars in all, or 2240 rows.
  return song;
}

// The song and the timeline are written separately and meet only here. If the sections add up to
// fewer rows than the timeline's spans, buildModule throws, so a shortened song fails while the
// module is being built and not during playback.
Bytes introModule() {
  return buildModule("Lumenflare intro", introTimeline(), composeStream(introSong()));
}
// Pairs the main song with its own timeline. The marks named beside the sections come from that
// timeline, so moving a section does not move its mark.
Bytes mainModule() {
  return buildModule("Lumenflare main", mainTimeline(), composeStream(mainSong()));
}
// Composes afresh on each call, as the other two do; no result is kept between calls.
Bytes creditsModule() {
  return buildModule("Lumenflare credits", creditsTimeline(), composeStream(creditsSong()));
}

// Composes and builds all three modules during the call, one after the other. Nothing is caught
// here: if a later song fails, the exception reaches the caller with the earlier members already
// added.
void addMusicModules(Registry& registry) {
  registry.addMember("NDTIT2.MOD", introModule());
  registry.addMember("MAIN2.MOD", mainModule());
  registry.addMember("SKMOTION.MOD", creditsModule());
}

}  // namespace content
