#include "content/music_modules.h"

#include <sstream>
#include <stdexcept>

#include "content/music_samples.h"
#include "content/music_timeline.h"

namespace content {
namespace {

// "Am F C G" -> chords rooted in octave 3.
std::vector<Chord> chords(const char* names) {
  std::vector<Chord> out;
  std::istringstream in(names);
  std::string name;
  const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  while (in >> name) {
    if (name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad chord " + name);
    int pc = pcs[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == 'b') pc += 11, ++i;
    if (i < name.size() && name[i] == '#') pc += 1, ++i;
    bool minor = i < name.size() && name[i] == 'm';
    out.push_back({48 + pc % 12, minor});
  }
  return out;
}

Section section(int bars, const char* progression) {
  Section s;
  s.bars = bars;
  s.chords = chords(progression);
  return s;
}

}  // namespace

// D minor. The water (bars 0-19), the zoom (20 to 22.5, a drum break that
// runs away with it), the logo warp (22.5-32.5) and the final chord.
std::vector<Section> introSong() {
  std::vector<Section> song;
  const int d = 50;  // D3
  Section dawn = section(4, "Dm Bb");
  dawn.barsPerChord = 2, dawn.pad = Pad::Chords, dawn.arp = Arp::Bell, dawn.level = 40;
  dawn.tonic = d, dawn.riserAtEnd = true;
  song.push_back(dawn);

  Section drops = section(4, "Dm Bb F C");
  drops.pad = Pad::Chords, drops.arp = Arp::Bell, drops.drums = Drums::Kick;
  drops.bass = BassLine::Sustain, drops.bassInstrument = kSubBass, drops.level = 46;
  drops.tonic = d, drops.crashAtStart = true;
  song.push_back(drops);

  Section groove = section(6, "Dm Bb F C Gm A");
  groove.pad = Pad::Chords, groove.drums = Drums::House, groove.hats = true;
  groove.bass = BassLine::Octaves, groove.lead = Lead::Melody, groove.arp = Arp::Echo;
  groove.tonic = d, groove.seed = 11, groove.level = 50, groove.fillAtEnd = true;
  groove.riserAtEnd = true;
  song.push_back(groove);

  Section bright = section(6, "Bb C Dm Dm Gm A");
  bright.pad = Pad::Chords, bright.drums = Drums::House, bright.hats = true;
  bright.bass = BassLine::Syncopated, bright.lead = Lead::Melody, bright.arp = Arp::Pluck;
  bright.tonic = d, bright.seed = 12, bright.level = 54, bright.crashAtStart = true;
  bright.fillAtEnd = true;
  song.push_back(bright);

  Section zoom = section(3, "Dm C Bb");
  zoom.rows = 40;
  zoom.drums = Drums::Breakbeat, zoom.hats = true, zoom.bass = BassLine::Syncopated;
  zoom.bassInstrument = kSquareBass, zoom.lead = Lead::Chip, zoom.leadInstrument = kFlute;
  zoom.tonic = d, zoom.seed = 13, zoom.level = 56, zoom.crashAtStart = true, zoom.fillAtEnd = true;
  song.push_back(zoom);

  Section warp = section(2, "Dm Bb");
  warp.pad = Pad::Choir, warp.drums = Drums::HalfTime, warp.hats = true;
  warp.bass = BassLine::Sustain, warp.arp = Arp::Bell, warp.tonic = d, warp.level = 54;
  warp.crashAtStart = true;
  song.push_back(warp);

  Section theme = section(4, "F C Gm A");
  theme.pad = Pad::Chords, theme.drums = Drums::HalfTime, theme.hats = true;
  theme.bass = BassLine::Octaves, theme.lead = Lead::Melody, theme.arp = Arp::Echo;
  theme.tonic = d, theme.seed = 14, theme.level = 54;
  song.push_back(theme);

  Section settle = section(4, "Bb F Gm A");
  settle.pad = Pad::Chords, settle.bass = BassLine::Sustain, settle.arp = Arp::Bell;
  settle.lead = Lead::Melody, settle.leadInstrument = kFlute, settle.tonic = d, settle.seed = 15;
  settle.level = 46, settle.drums = Drums::Kick;
  song.push_back(settle);

  Section end = section(1, "Dm");
  end.finalChord = true, end.tonic = d, end.level = 56;
  song.push_back(end);
  return song;
}

// A minor, moving to E minor for the cube and checkerboards and back.
std::vector<Section> mainSong() {
  std::vector<Section> song;
  const int a = 57, e = 52;
  auto add = [&](Section s) { song.push_back(s); };

  Section melt = section(2, "Am F");  // bars 0-1
  melt.pad = Pad::Choir, melt.arp = Arp::Bell, melt.tonic = a, melt.level = 44;
  melt.riserAtEnd = true;
  add(melt);

  Section title = section(2, "Am F");  // 2-3
  title.pad = Pad::Chords, title.drums = Drums::Kick, title.hats = true;
  title.bass = BassLine::Sustain, title.bassInstrument = kSubBass, title.tonic = a;
  title.level = 48, title.crashAtStart = true;
  add(title);

  Section dots = section(6, "Am F C G Am E");  // 4-9: mark 0 in bar 9
  dots.pad = Pad::Chords, dots.drums = Drums::House, dots.hats = true;
  dots.bass = BassLine::Octaves, dots.lead = Lead::Melody, dots.arp = Arp::Pluck;
  dots.tonic = a, dots.seed = 21, dots.level = 52, dots.fillAtEnd = true;
  dots.crashAtStart = true;
  add(dots);

  Section shatter = section(2, "Dm E");  // 10-11
  shatter.drums = Drums::Breakbeat, shatter.hats = true, shatter.bass = BassLine::Syncopated;
  shatter.bassInstrument = kSquareBass, shatter.pad = Pad::Choir, shatter.tonic = a;
  shatter.level = 56, shatter.crashAtStart = true, shatter.fillAtEnd = true;
  add(shatter);

  Section flight = section(8, "Am F C G");  // 12-19: the landscape
  flight.barsPerChord = 2, flight.pad = Pad::Chords, flight.arp = Arp::Bell;
  flight.drums = Drums::HalfTime, flight.hats = true, flight.bass = BassLine::Sustain;
  flight.tonic = a, flight.level = 48, flight.crashAtStart = true, flight.riserAtEnd = true;
  add(flight);

  Section cruise = section(8, "Am F C G Dm F G Am");  // 20-27
  cruise.pad = Pad::Chords, cruise.drums = Drums::House, cruise.hats = true;
  cruise.bass = BassLine::Octaves, cruise.lead = Lead::Melody, cruise.arp = Arp::Pluck;
  cruise.tonic = a, cruise.seed = 22, cruise.level = 52, cruise.crashAtStart = true;
  cruise.fillAtEnd = true;
  add(cruise);

  Section valley = section(8, "F G Em Am");  // 28-35
  valley.pad = Pad::Chords, valley.drums = Drums::Breakbeat, valley.hats = true;
  valley.bass = BassLine::Syncopated, valley.lead = Lead::Chip, valley.leadInstrument = kFlute;
  valley.tonic = a, valley.seed = 23, valley.level = 52, valley.fillAtEnd = true;
  valley.riserAtEnd = true;
  add(valley);

  Section summit = section(6, "Am F C G Dm E");  // 36-41
  summit.pad = Pad::Chords, summit.drums = Drums::House, summit.hats = true;
  summit.bass = BassLine::Octaves, summit.lead = Lead::Melody, summit.arp = Arp::Pluck;
  summit.tonic = a, summit.seed = 22, summit.level = 56, summit.crashAtStart = true;
  summit.fillAtEnd = true;
  add(summit);

  Section dusk = section(2, "F Am");  // 42-43: mark 6, the fade
  dusk.pad = Pad::Chords, dusk.arp = Arp::Bell, dusk.tonic = a, dusk.level = 46;
  dusk.fadeOut = true;
  add(dusk);

  Section cube = section(7, "Em C G D Em C B");  // 44-50
  cube.pad = Pad::Chords, cube.drums = Drums::Breakbeat, cube.hats = true;
  cube.bass = BassLine::Syncopated, cube.bassInstrument = kSquareBass, cube.arp = Arp::Bell;
  cube.lead = Lead::Chip, cube.tonic = e, cube.seed = 31, cube.level = 54;
  cube.crashAtStart = true, cube.fillAtEnd = true;
  add(cube);

  Section boards = section(6, "C D Em Em Am B");  // 51-56
  boards.pad = Pad::Chords, boards.drums = Drums::House, boards.hats = true;
  boards.bass = BassLine::Offbeat, boards.lead = Lead::Melody, boards.arp = Arp::Echo;
  boards.tonic = e, boards.seed = 32, boards.level = 54, boards.crashAtStart = true;
  boards.riserAtEnd = true;
  add(boards);

  Section turn = section(2, "C B");  // 57-58: mark 9, the plasma fades in
  turn.pad = Pad::Choir, turn.arp = Arp::Bell, turn.bass = BassLine::Sustain;
  turn.tonic = e, turn.level = 46;
  add(turn);

  Section plasma = section(5, "Am Em F G Am");  // 59-63: mark 0Ch in bar 63
  plasma.pad = Pad::Chords, plasma.drums = Drums::Breakbeat, plasma.hats = true;
  plasma.bass = BassLine::Octaves, plasma.lead = Lead::Melody, plasma.leadInstrument = kFlute;
  plasma.arp = Arp::Pluck, plasma.tonic = a, plasma.seed = 41, plasma.level = 52;
  plasma.crashAtStart = true, plasma.fillAtEnd = true;
  add(plasma);

  Section star = section(2, "F E");  // 64-65
  star.pad = Pad::Choir, star.drums = Drums::HalfTime, star.bass = BassLine::Sustain;
  star.arp = Arp::Bell, star.tonic = a, star.level = 52, star.crashAtStart = true;
  star.riserAtEnd = true;
  add(star);

  Section rubber = section(8, "C G Am F");  // 66-73
  rubber.pad = Pad::Chords, rubber.drums = Drums::House, rubber.hats = true;
  rubber.bass = BassLine::Offbeat, rubber.lead = Lead::Chip, rubber.arp = Arp::Pluck;
  rubber.tonic = a, rubber.minorKey = true, rubber.seed = 51, rubber.level = 54;
  rubber.crashAtStart = true, rubber.fillAtEnd = true;
  add(rubber);

  Section stage = section(4, "F G Em Am");  // 74-77
  stage.pad = Pad::Chords, stage.arp = Arp::Bell, stage.drums = Drums::Kick;
  stage.bass = BassLine::Sustain, stage.tonic = a, stage.level = 48, stage.riserAtEnd = true;
  add(stage);

  Section dancer = section(9, "Am F G Em");  // 78-86: the dancer, kick and clap
  dancer.pad = Pad::Chords, dancer.drums = Drums::Dancer, dancer.hats = true;
  dancer.bass = BassLine::Syncopated, dancer.lead = Lead::Melody, dancer.arp = Arp::Echo;
  dancer.tonic = a, dancer.seed = 52, dancer.level = 56, dancer.crashAtStart = true;
  dancer.fillAtEnd = true;
  add(dancer);

  Section planet = section(6, "F C Dm Am");  // 87-92: mark 12h in bar 92
  planet.barsPerChord = 2, planet.pad = Pad::Choir, planet.arp = Arp::Bell;
  planet.drums = Drums::HalfTime, planet.bass = BassLine::Sustain, planet.bassInstrument = kSubBass;
  planet.lead = Lead::Melody, planet.leadInstrument = kFlute, planet.tonic = a, planet.seed = 61;
  planet.level = 48, planet.crashAtStart = true;
  add(planet);

  Section interlude = section(2, "Dm E");  // 93-94: mark 0Fh in bar 94
  interlude.pad = Pad::Chords, interlude.bass = BassLine::Sustain, interlude.tonic = a;
  interlude.level = 46, interlude.riserAtEnd = true;
  add(interlude);

  Section waves = section(5, "Am F C G Am");  // 95-99
  waves.pad = Pad::Chords, waves.drums = Drums::House, waves.hats = true;
  waves.bass = BassLine::Octaves, waves.lead = Lead::Melody, waves.arp = Arp::Pluck;
  waves.tonic = a, waves.seed = 21, waves.level = 56, waves.crashAtStart = true;
  waves.fillAtEnd = true;
  add(waves);

  Section morph = section(8, "F G Em Am");  // 100-107: a portrait every ~2 bars
  morph.barsPerChord = 2, morph.pad = Pad::Chords, morph.drums = Drums::Breakbeat;
  morph.hats = true, morph.bass = BassLine::Syncopated, morph.lead = Lead::Melody;
  morph.arp = Arp::Echo, morph.tonic = a, morph.seed = 71, morph.level = 54;
  morph.crashAtStart = true;
  add(morph);

  Section morph2 = section(5, "Dm G C Am E");  // 108-112
  morph2.pad = Pad::Chords, morph2.drums = Drums::House, morph2.hats = true;
  morph2.bass = BassLine::Octaves, morph2.lead = Lead::Melody, morph2.arp = Arp::Pluck;
  morph2.tonic = a, morph2.seed = 72, morph2.level = 56, morph2.fillAtEnd = true;
  add(morph2);

  Section last = section(2, "F E");  // 113-114: the last portrait
  last.pad = Pad::Choir, last.arp = Arp::Bell, last.bass = BassLine::Sustain;
  last.drums = Drums::HalfTime, last.tonic = a, last.level = 50, last.riserAtEnd = true;
  add(last);

  Section end = section(1, "Am");  // 115: mark 15h on the chord, 16h behind it
  end.finalChord = true, end.tonic = a, end.level = 58;
  add(end);
  return song;
}

// D minor, calm: the liquid and the typing terminal for four and a half
// minutes, a close at bar 136 that rings out before the script ends.
std::vector<Section> creditsSong() {
  std::vector<Section> song;
  const int d = 50;
  auto add = [&](Section s) { song.push_back(s); };

  Section intro = section(4, "Dm Bb");
  intro.barsPerChord = 2, intro.pad = Pad::Chords, intro.arp = Arp::Bell, intro.tonic = d;
  intro.level = 44;
  add(intro);

  auto verse = [&](uint32_t seed, Lead lead, int leadInstrument, Drums drums, const char* prog,
                   int level) {
    Section s = section(16, prog);
    s.pad = Pad::Chords, s.drums = drums, s.hats = drums != Drums::None;
    s.bass = drums == Drums::HalfTime ? BassLine::Sustain : BassLine::Octaves;
    s.lead = lead, s.leadInstrument = leadInstrument, s.arp = Arp::Echo;
    s.tonic = d, s.seed = seed, s.level = level, s.crashAtStart = true, s.fillAtEnd = true;
    return s;
  };
  auto pause = [&](const char* prog, bool riser) {
    Section s = section(8, prog);
    s.barsPerChord = 2, s.pad = Pad::Choir, s.arp = Arp::Bell, s.bass = BassLine::Sustain;
    s.bassInstrument = kSubBass, s.tonic = d, s.level = 44, s.riserAtEnd = riser;
    return s;
  };

  add(verse(81, Lead::Melody, kFlute, Drums::HalfTime, "Dm Bb F C", 48));      // 4-19
  Section b = verse(82, Lead::Melody, kLead, Drums::House, "Bb C Am Dm", 52);  // 20-35
  b.arp = Arp::Pluck;
  add(b);
  add(pause("Gm Dm Bb A", true));                                                 // 36-43
  add(verse(83, Lead::Chip, kFlute, Drums::Breakbeat, "Dm Bb F C", 50));          // 44-59
  Section c = verse(84, Lead::Melody, kLead, Drums::Breakbeat, "Gm C F Dm", 52);  // 60-75
  c.bass = BassLine::Syncopated, c.bassInstrument = kSquareBass;
  add(c);
  add(pause("Bb F C Dm", true));                                                // 76-83
  Section b2 = verse(85, Lead::Melody, kLead, Drums::House, "Bb C Am Dm", 52);  // 84-99
  b2.arp = Arp::Pluck;
  add(b2);
  add(verse(86, Lead::Melody, kFlute, Drums::HalfTime, "Dm Bb F C", 50));            // 100-115
  Section climax = verse(87, Lead::Melody, kLead, Drums::Dancer, "Gm A Dm Bb", 54);  // 116-131
  climax.bass = BassLine::Syncopated, climax.arp = Arp::Pluck;
  add(climax);

  Section outro = section(4, "Bb A");  // 132-135
  outro.barsPerChord = 2, outro.pad = Pad::Chords, outro.arp = Arp::Bell;
  outro.lead = Lead::Melody, outro.leadInstrument = kFlute, outro.tonic = d, outro.seed = 88;
  outro.bass = BassLine::Sustain, outro.level = 46;
  add(outro);

  Section end = section(4, "Dm");  // 136-139: the close rings out
  end.finalChord = true, end.tonic = d, end.level = 54;
  add(end);
  return song;
}

Bytes introModule() {
  return buildModule("Lumenflare intro", introTimeline(), composeStream(introSong()));
}
Bytes mainModule() {
  return buildModule("Lumenflare main", mainTimeline(), composeStream(mainSong()));
}
Bytes creditsModule() {
  return buildModule("Lumenflare credits", creditsTimeline(), composeStream(creditsSong()));
}

void addMusicModules(Registry& registry) {
  registry.addMember("NDTIT2.MOD", introModule());
  registry.addMember("MAIN2.MOD", mainModule());
  registry.addMember("SKMOTION.MOD", creditsModule());
}

}  // namespace content
