/*
 * Computes the instrument waveforms from arithmetic alone and returns them as 8-bit samples.
 * Looped tonal instruments choose a loop length, list their partials as cycles per loop and let
 * one additive routine render an attack followed by a steady loop; plucked, struck and noise
 * sounds fill a buffer of doubles directly. Both paths end in the same conversion step, which
 * scales, rounds and pads the wave and sets the loop. Noise generators are local and seeded with
 * constants, so no state passes between instruments and their build order does not matter.
 */
#include "content/music_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Stays below half the sample rate, 8287 Hz, so that summed partials do not fold back as false
// tones.
constexpr double kMaxPartialHz = 7000.0;

// Deterministic noise in [-1, 1).
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double next() {
    // Unsigned overflow wraps modulo 2^32 by definition, so a given seed repeats the same
    // sequence; the signed view over 2^31 gives the range.
    state = state * 1664525u + 1013904223u;
    return double(int32_t(state)) / 2147483648.0;
  }
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Loop length (even) holding `cycles` periods of frequency f.
int loopLength(double f, int cycles) {
  // Rounding bends the pitch slightly, and a longer loop bends it less. Sixteen cycles of note 48
  // give 2027.2, so 2027, made even as 2028 because modules count loops in words.
  int n = int(std::lround(kSampleRate * cycles / f));
  return n + (n & 1);
}

// One partial: `cycles` periods per loop of `loop` samples.
struct Partial {
  double cycles;
  double amplitude;
};

// Sums partials. Before `loopStart` the brightness (a low-pass cutoff in Hz)
// and the envelope follow the given curves; from there on both stay at their
// loopStart values, so every sample from loopStart on repeats with the loop.
template <class Cutoff, class Envelope>
std::vector<double> additive(int length, int loop, int loopStart,
                             const std::vector<Partial>& partials, Cutoff cutoff, Envelope envelope,
                             double slope = 2.0) {
  std::vector<double> out(size_t(length), 0.0);
  for (const Partial& p : partials) {
    // Taken from the rounded loop rather than the nominal note, so the filter and the 7000 Hz
    // limit see the pitch that really sounds.
    double hz = p.cycles * kSampleRate / loop;
    if (hz > kMaxPartialHz) continue;
    double step = 2.0 * kPi * p.cycles / loop;
    // The filter moves slowly: evaluate it every 32 samples.
    double filter = 0.0;
    for (int i = 0; i < length; ++i) {
      int t = std::min(i, loopStart);
      if (i <= loopStart && (i % 32 == 0 || i == loopStart))
        filter = 1.0 / std::sqrt(1.0 + std::pow(hz / cutoff(t), 2.0 * slope));
      // The phase restarts with every loop. This needs p.cycles to be a whole number: only then is
      // the sine back at zero there, with no step in the wave.
      out[size_t(i)] += p.amplitude * filter * std::sin(step * double(i % loop));
    }
  }
  for (int i = 0; i < length; ++i) out[size_t(i)] *= envelope(std::min(i, loopStart));
  return out;
}

// Sawtooth partials for a tone of `cycles` periods per loop, with detuned
// copies (cycles +- k) for a chorus.
void addSaw(std::vector<Partial>& to, double cycles, double amplitude, int harmonics,
            bool oddOnly = false) {
  for (int h = 1; h <= harmonics; ++h) {
    if (oddOnly && h % 2 == 0) continue;
    // Multiplying the detuned cycle count by h makes the detuning grow with the harmonic: a copy
    // at cycles + 1 is h cycles away at harmonic h.
    to.push_back({cycles * h, amplitude / h});
  }
}

// Scales the loudest point to `peak`, so the balance between instruments rests on `volume` and not
// on how loud a wave was computed. A negative loopStart means no loop. A looped wave must reach
// one sample past loopStart + loopLen when loopStart is odd; the callers render two extra.
ModSample finish(const char* name, const std::vector<double>& wave, uint8_t volume,
                 int loopStart = -1, int loopLen = 0, double peak = 124.0) {
  // The tiny floor keeps an all-zero wave from dividing by zero.
  double maxAbs = 1e-9;
  for (double v : wave) maxAbs = std::max(maxAbs, std::fabs(v));
  ModSample s;
  s.name = name;
  s.volume = volume;
  s.data.reserve(wave.size() + 2);
  // ProTracker plays the first word of a sample without a loop as the idle
  // loop: keep it silent.
  if (loopStart < 0) {
    s.data.push_back(0);
    s.data.push_back(0);
  }
  for (double v : wave)
    s.data.push_back(int8_t(std::lround(std::clamp(v / maxAbs * peak, -127.0, 127.0))));
  if (loopStart >= 0) {
    // Loops start on a word: the wave repeats with the loop from loopStart on,
    // so starting one sample later is the same loop.
    loopStart += loopStart & 1;
    // Cuts the spare samples so the loop ends the data. For the choir, start 4143 becomes 4144
    // and, with a loop of 8110, 12254 of the 12255 rendered samples remain.
    s.data.resize(size_t(loopStart + loopLen));
    s.loopStart = uint32_t(loopStart);
    s.loopLength = uint32_t(loopLen);
  }
  // Lengths are counted in words: the shaker's 1491 samples plus the two silent ones make 1493,
  // padded to 1494. Looped data is even already.
  if (s.data.size() % 2) s.data.push_back(0);
  return s;
}

// Falls to 1/e, about 0.37, once i reaches `seconds` worth of samples.
double expDecay(int i, double seconds) { return std::exp(-double(i) / (seconds * kSampleRate)); }

// ---------------------------------------------------------------- tonal ----
ModSample bass() {
  // Plucked saw bass at C3: the filter closes from 2.4 kHz to 420 Hz.
  const int cycles = 32;
  int loop = loopLength(midiHz(48), cycles);
  // Two loops of attack last about 0.49 s, enough for the envelope to settle near 0.56 before it
  // is frozen.
  int start = loop * 2;
  std::vector<Partial> p;
  addSaw(p, cycles, 1.0, 40);
  auto wave = additive(
      start + loop + 2, loop, start, p, [](int t) { return 420.0 + 2000.0 * expDecay(t, 0.06); },
      [](int t) { return 0.55 + 0.45 * expDecay(t, 0.12); }, 2.0);
  return finish("bass", wave, 60, start, loop);
}

ModSample subBass() {
  const int cycles = 16;
  int loop = loopLength(midiHz(48), cycles);
  // The three partials end below 400 Hz, so the 8000 Hz cutoff hardly touches them and these
  // amplitudes set the tone.
  std::vector<Partial> p = {{cycles * 1.0, 1.0}, {cycles * 2.0, 0.25}, {cycles * 3.0, 0.08}};
  auto wave = additive(
      loop * 4 + 2, loop, loop * 3, p, [](int) { return 8000.0; },
      [](int t) { return std::min(1.0, t / 60.0); });
  return finish("sub bass", wave, 64, loop * 3, loop);
}

ModSample squareBass() {
  const int cycles = 32;
  int loop = loopLength(midiHz(48), cycles);
  int start = loop * 2;
  std::vector<Partial> p;
  // Odd harmonics at 1/h add up to a square wave; the last one, 41, is still under the partial
  // limit.
  addSaw(p, cycles, 1.0, 41, true);
  auto wave = additive(
      start + loop + 2, loop, start, p, [](int t) { return 600.0 + 3000.0 * expDecay(t, 0.04); },
      [](int t) { return 0.6 + 0.4 * expDecay(t, 0.1); }, 1.5);
  return finish("square bass", wave, 56, start, loop);
}

// A chord pad on C4 in just intonation: root, fifth, octave and the third
// an octave up, each three times slightly detuned; slow attack.
ModSample pad(bool minor) {
  // Chosen so that each ratio gives whole cycles: 250 * 2.4 = 600 for the minor third and 256 *
  // 2.5 = 640 for the major, while 256 * 2.4 would be 614.4 and break the loop.
  const int rootCycles = minor ? 250 : 256;
  int loop = loopLength(midiHz(60), rootCycles);
  const double ratios[4] = {1.0, 1.5, 2.0, minor ? 2.4 : 2.5};
  std::vector<Partial> p;
  for (double r : ratios) {
    double c = rootCycles * r;
    // The loop lasts just under a second, so one cycle more or less shifts a fundamental by about
    // 1 Hz. The slow beating fits the loop exactly.
    for (int d = -1; d <= 1; ++d) addSaw(p, c + d, r == 1.0 ? 0.5 : 0.35, 16);
  }
  int start = int(0.35 * kSampleRate);
  auto wave = additive(
      start + loop + 2, loop, start, p,
      [](int t) { return 900.0 + 900.0 * t / (0.35 * kSampleRate); },
      [start](int t) { return std::sin(0.5 * kPi * std::min(1.0, double(t) / start)); }, 1.5);
  return finish(minor ? "pad minor" : "pad major", wave, 40, start, loop);
}

ModSample choir() {
  // "Aah": harmonics of C4 under two formants, chorused.
  const int cycles = 128;
  int loop = loopLength(midiHz(60), cycles);
  std::vector<Partial> p;
  for (int d = -1; d <= 1; ++d)
    for (int h = 1; h <= 24; ++h) {
      double hz = midiHz(60) * h;
      // Bell curves around the formant centres weight each harmonic; the third, at 2600 Hz, is the
      // weakest.
      double f1 = std::exp(-std::pow((hz - 750.0) / 250.0, 2.0));
      double f2 = 0.6 * std::exp(-std::pow((hz - 1200.0) / 300.0, 2.0));
      double f3 = 0.25 * std::exp(-std::pow((hz - 2600.0) / 400.0, 2.0));
      // Here d is added after the multiplication, so every harmonic shifts by the same one cycle,
      // unlike in addSaw. The 3.0 shares the level among the three copies.
      p.push_back({double(cycles * h + d), (0.15 / h + f1 + f2 + f3) / 3.0});
    }
  int start = int(0.25 * kSampleRate);
  auto wave = additive(
      start + loop + 2, loop, start, p, [](int) { return 9000.0; },
      [start](int t) { return std::min(1.0, double(t) / start); });
  return finish("choir", wave, 44, start, loop);
}

ModSample lead() {
  // Bright detuned saw lead at C5 with a short filter blip.
  const int cycles = 128;
  int loop = loopLength(midiHz(72), cycles);
  std::vector<Partial> p;
  // Harmonic 14 lies near 7300 Hz in all three copies and is dropped, so 13 sound.
  addSaw(p, cycles, 0.6, 14);
  addSaw(p, cycles + 1, 0.4, 14);
  addSaw(p, cycles - 1, 0.4, 14);
  int start = int(0.08 * kSampleRate);
  auto wave = additive(
      start + loop + 2, loop, start, p,
      [start](int t) { return 2600.0 + 2400.0 * (1.0 - double(t) / start); },
      [start](int t) {
        // The 40-sample ramp softens the onset; the second factor sinks from 1 to 0.85, the level
        // the loop holds.
        return std::min(1.0, t / 40.0) * (0.85 + 0.15 * (1.0 - double(t) / start));
      },
      1.5);
  return finish("lead", wave, 48, start, loop);
}

ModSample flute() {
  const int cycles = 64;
  int loop = loopLength(midiHz(72), cycles);
  std::vector<Partial> p = {
      {cycles * 1.0, 1.0}, {cycles * 2.0, 0.18}, {cycles * 3.0, 0.12}, {cycles * 4.0, 0.04}};
  Noise breath(7);
  int start = int(0.06 * kSampleRate);
  auto wave = additive(
      start + loop + 2, loop, start, p, [](int) { return 9000.0; },
      [start](int t) { return std::min(1.0, double(t) / start); });
  // Breath noise fades to nothing by the loop start. Inside the loop the same noise would come
  // round on each pass and be heard as a pattern.
  for (int i = 0; i < start; ++i)
    wave[size_t(i)] += 0.15 * breath.next() * (1.0 - double(i) / start);
  return finish("flute", wave, 46, start, loop);
}

ModSample pluck() {
  // Short bright pluck for arpeggios, C5, no loop.
  int length = int(0.45 * kSampleRate);
  std::vector<double> w(size_t(length), 0.0);
  double f = midiHz(72);
  for (int h = 1; h * f < kMaxPartialHz; ++h)
    for (int i = 0; i < length; ++i) {
      // Higher harmonics die sooner, as on a plucked string: the first has a time constant of
      // about 0.185 s, the thirteenth about 0.045 s.
      double decay = expDecay(i, 0.25 / (1.0 + 0.35 * h));
      w[size_t(i)] +=
          decay / h * std::sin(2.0 * kPi * f * h * i / kSampleRate) * (h % 2 ? 1.0 : 0.6);
    }
  return finish("pluck", w, 42);
}

ModSample bell() {
  // Two-operator FM bell at C5: ratio 3.5 gives the metallic partials.
  int length = int(1.2 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  double f = midiHz(72);
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    // The modulation fades twice as fast as the tone itself, so the strike is metallic and the
    // tail nearly pure.
    double index = 2.2 * expDecay(i, 0.25);
    double mod = index * std::sin(2.0 * kPi * f * 3.5 * t);
    w[size_t(i)] = expDecay(i, 0.5) * (std::sin(2.0 * kPi * f * t + mod) +
                                       0.3 * std::sin(2.0 * kPi * f * 2.0 * t) * expDecay(i, 0.15));
  }
  return finish("bell", w, 40);
}

// ---------------------------------------------------------------- drums ----
ModSample kick() {
  int length = int(0.38 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  double phase = 0.0;
  Noise n(11);
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double hz = 48.0 + 140.0 * std::exp(-t / 0.035);
    // Adds up the phase step by step, because the pitch drops from 188 Hz towards 48 Hz and the
    // wave must stay continuous.
    phase += 2.0 * kPi * hz / kSampleRate;
    double body = std::sin(phase) * std::exp(-t / 0.16);
    double click = (i < 60 ? n.next() * (1.0 - i / 60.0) * 0.5 : 0.0);
    // tanh flattens the loud start of the body; the click is added afterwards and keeps its shape.
    w[size_t(i)] = std::tanh(1.6 * body) + click;
  }
  return finish("kick", w, 64);
}

ModSample snare() {
  int length = int(0.26 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  Noise n(23);
  double low = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double x = n.next();
    low += 0.35 * (x - low);
    // Subtracting half of the low-passed noise thins its low end, leaving room for the tone.
    double noise = (x - 0.5 * low) * std::exp(-t / 0.07);
    double tone =
        std::sin(2.0 * kPi * (185.0 + 60.0 * std::exp(-t / 0.02)) * t) * std::exp(-t / 0.05);
    w[size_t(i)] = 0.75 * noise + 0.6 * tone;
  }
  return finish("snare", w, 56);
}

ModSample clap() {
  int length = int(0.3 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  Noise n(31);
  double band = 0.0, band2 = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double env = 0.0;
    for (int k = 0; k < 3; ++k) {
      double tk = t - 0.011 * k;
      // Three bursts start at 0, 11 and 22 ms. Taking the maximum instead of the sum keeps the
      // envelope at 1 or below where they overlap.
      if (tk >= 0) env = std::max(env, std::exp(-tk / 0.006));
    }
    // The tail starts with the third burst but at 0.7, so it takes over only about 2 ms later,
    // when the burst has fallen below it.
    if (t > 0.022) env = std::max(env, 0.7 * std::exp(-(t - 0.022) / 0.09));
    double x = n.next();
    band += 0.5 * (x - band);
    band2 += 0.5 * (band - band2);
    // The difference of two low-pass stages keeps the middle band.
    w[size_t(i)] = (band - band2) * env;
  }
  return finish("clap", w, 54);
}

ModSample hat(bool open) {
  int length = int((open ? 0.32 : 0.06) * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  // Separate seeds give the two hats different noise.
  Noise n(open ? 43 : 41);
  double prev = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double x = n.next();
    double hp = x - prev;  // first difference: the top octave
    prev = x;
    double ring = 0.3 * std::sin(2.0 * kPi * 6100.0 * t) * std::sin(2.0 * kPi * 4700.0 * t);
    w[size_t(i)] = (hp + ring) * std::exp(-t / (open ? 0.11 : 0.015));
  }
  return finish(open ? "open hat" : "closed hat", w, open ? 34 : 30);
}

ModSample shaker() {
  int length = int(0.09 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  Noise n(53);
  double prev = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double x = n.next();
    // The 20 ms ramp outlasts much of the decay, so the sound swells to its peak at 20 ms instead
    // of striking at once.
    double attack = std::min(1.0, t / 0.02);
    w[size_t(i)] = (x - prev) * attack * std::exp(-t / 0.025);
    prev = x;
  }
  return finish("shaker", w, 26);
}

ModSample crash() {
  int length = int(1.6 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  Noise n(61);
  double prev = 0.0;
  const double partials[6] = {3150.0, 4420.0, 5310.0, 2870.0, 6230.0, 3740.0};
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    double x = n.next();
    double ring = 0.0;
    // Using f as a phase offset too keeps the six partials from starting in step.
    for (double f : partials) ring += std::sin(2.0 * kPi * f * t + f);
    w[size_t(i)] = ((x - prev) * 0.8 + ring * 0.07) * std::exp(-t / 0.5);
    prev = x;
  }
  return finish("crash", w, 40);
}

ModSample tom() {
  int length = int(0.4 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  double phase = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = i / kSampleRate;
    // Glides from 220 Hz towards 130 Hz, with the phase added up as in the kick.
    phase += 2.0 * kPi * (130.0 + 90.0 * std::exp(-t / 0.05)) / kSampleRate;
    w[size_t(i)] = std::sin(phase) * std::exp(-t / 0.14);
  }
  return finish("tom", w, 50);
}

ModSample riser() {
  // Two seconds of noise through a rising resonant band.
  int length = int(2.0 * kSampleRate);
  std::vector<double> w(static_cast<size_t>(length));
  Noise n(71);
  double low = 0.0, band = 0.0;
  for (int i = 0; i < length; ++i) {
    double t = double(i) / length;
    // Rises by equal ratios, so evenly in pitch: 300 Hz at first, about 1342 Hz half way, close to
    // 6000 Hz at the end.
    double fc = 300.0 * std::pow(20.0, t);
    double f = 2.0 * std::sin(kPi * std::min(fc, 6000.0) / kSampleRate);
    double q = 0.25;
    double x = n.next();
    double high = x - low - q * band;
    band += f * high;
    low += f * band;
    w[size_t(i)] = band * (0.2 + 0.8 * t * t);
  }
  return finish("riser", w, 36);
}

}  // namespace

// For tonal instruments these values must match the midiHz() notes used to build the waves above;
// changing one without the other puts the instrument out of tune.
int instrumentBaseNote(int instrument) {
  switch (instrument) {
    case kBass:
    case kSubBass:
    case kSquareBass:
      return 48;
    case kPadMajor:
    case kPadMinor:
    case kChoir:
      return 60;
    case kLead:
    case kPluck:
    case kBell:
    case kFlute:
      return 72;
    default:
      return 60;  // drums: C-3 plays them as recorded
  }
}

// Slots are filled by instrument number, so a new Instrument value needs a line here, or its slot
// stays a default ModSample.
std::vector<ModSample> synthesiseInstruments() {
  std::vector<ModSample> s(kInstrumentCount);
  s[kBass - 1] = bass();
  s[kSubBass - 1] = subBass();
  s[kPadMajor - 1] = pad(false);
  s[kPadMinor - 1] = pad(true);
  s[kLead - 1] = lead();
  s[kPluck - 1] = pluck();
  s[kBell - 1] = bell();
  s[kKick - 1] = kick();
  s[kSnare - 1] = snare();
  s[kClosedHat - 1] = hat(false);
  s[kOpenHat - 1] = hat(true);
  s[kCrash - 1] = crash();
  s[kTom - 1] = tom();
  s[kChoir - 1] = choir();
  s[kRiser - 1] = riser();
  s[kSquareBass - 1] = squareBass();
  s[kFlute - 1] = flute();
  s[kShaker - 1] = shaker();
  s[kClap - 1] = clap();
  return s;
}

}  // namespace content
