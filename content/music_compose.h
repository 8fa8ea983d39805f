// The composer: a song is a list of sections (bars, chords, which parts
// play and how); it becomes one linear stream of rows over eight channels,
// which the module builder then cuts into the orders of the timeline.
//
// Channels: 0 kick and toms, 1 snare and claps, 2 hats and cymbals, 3 bass,
// 4 pad or choir, 5 arpeggio or the lead's echo, 6 lead, 7 control (marks and
// pattern breaks only: effect 8xx is panning in most players, so the channel
// that carries the marks plays no notes).
//
// Stereo: an 8-channel module starts panned L R R L L R R L. The first row of
// every song sets the pan (effect E8x, x = 0 left ... 8 centre ... F right) of
// kick, snare, bass and lead to the centre and the hats a little left, before
// any of them plays; pad (left) and arpeggio (right) keep their sides and
// balance each other, so the song's left and right are about equally loud.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "content/module_writer.h"
#include "content/music_timeline.h"

namespace content {

constexpr int kSongChannels = 8;
constexpr int kControlChannel = 7;
// Pan positions of the first row's E8x, in sixteenths from the left.
constexpr uint8_t kPanCentre = 8;
constexpr uint8_t kPanHats = 6;

using SongRow = std::array<ModCell, kSongChannels>;

struct Chord {
  int root = 57;  // MIDI note of the root (A3 = 57)
  bool minor = true;
};

enum class Drums { None, Kick, House, Breakbeat, HalfTime, Dancer };
enum class BassLine { None, Octaves, Offbeat, Sustain, Syncopated };
enum class Lead { None, Melody, Chip };
enum class Arp { None, Pluck, Bell, Echo };
enum class Pad { None, Chords, Choir };

struct Section {
  int bars = 4;
  int rows = 0;  // when non-zero the section is this many rows (a half bar ...)
  int length() const { return rows ? rows : bars * 16; }
  std::vector<Chord> chords;  // one per `barsPerChord` bars, cycled
  int barsPerChord = 1;
  Drums drums = Drums::None;
  bool hats = false;
  BassLine bass = BassLine::None;
  int bassInstrument = 1;
  Lead lead = Lead::None;
  int leadInstrument = 5;
  Arp arp = Arp::None;
  Pad pad = Pad::None;
  int tonic = 57;  // key for the melody
  bool minorKey = true;
  uint32_t seed = 1;  // melody and variations
  int level = 48;     // 0 ... 64, dynamics of the section
  bool crashAtStart = false;
  bool fillAtEnd = false;   // snare roll over the last half bar
  bool riserAtEnd = false;  // noise sweep over the last bar
  bool fadeOut = false;     // every part fades over the section
  bool finalChord = false;  // one chord on the first row, then silence
};

// The rows of all sections back to back (16 rows a bar).
std::vector<SongRow> composeStream(const std::vector<Section>& sections);

// Cuts the stream into the timeline's orders (each order's span filled from
// the stream, a pattern break at the end of every span that does not run on
// into row 0 of the next order), puts the marks of the timeline on the
// control channel and writes the module. Throws std::invalid_argument when
// the stream is shorter than the spans or a mark has no free control cell.
Bytes buildModule(const std::string& title, const ModuleTimeline& timeline,
                  const std::vector<SongRow>& stream);

}  // namespace content
