// The machine: builds every unit, wires their ports, and keeps the host
// hooks, the program stack and the trace.
#include "pc/machine.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "pc/machine_impl.h"

namespace pc {

// Runs of blanks and tabs give no empty words: " a  b" yields "a" and "b". Quotes have no special
// meaning.
std::vector<std::string> Program::args() const {
  std::vector<std::string> out;
  std::string word;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// calloc may return null for a size of 0, which would look like a failed allocation, so at least
// one byte is requested while n_ keeps the real size.
ZeroedBytes::ZeroedBytes(size_t n) : p_(static_cast<uint8_t*>(std::calloc(n ? n : 1, 1))), n_(n) {
  if (!p_) throw std::bad_alloc();
}

namespace {
// Extended memory ends below 4 GiB, so every linear address fits 32 bits.
MachineConfig checked(MachineConfig c) {
  // With this cap even the end address, kRealModeEnd plus the size, is at most FFFFFFFFh and does
  // not wrap.
  constexpr uint32_t kMaxExtended = 0xFFFFFFFFu - kRealModeEnd;
  if (c.extendedMemory > kMaxExtended) c.extendedMemory = kMaxExtended;
  return c;
}
}  // namespace

// extended takes its size from the capped config, not from c, so config has to be declared before
// it: members are initialised in declaration order.
Machine::Impl::Impl(const MachineConfig& c)
    : pollCost(c.pollCost),
      portUnits(new PortUnit[0x10000]()),
      config(checked(c)),
      low(kRealModeEnd),
      extended(config.extendedMemory),
      portMap(0x10000, 0),
      portRanges(1) {}

Machine::Impl::~Impl() { releaseUnits(); }

// Drops the units in the reverse of the order in which the Machine constructor builds them.
// Calling it twice is harmless because reset() on an empty pointer does nothing. ~Machine calls it
// first; the call in ~Impl covers a constructor that throws halfway, when ~Machine does not run.
void Machine::Impl::releaseUnits() {
  pmode.reset();
  dos.reset();
  bios.reset();
  cmos.reset();
  keyboard.reset();
  pic.reset();
  pit.reset();
  vga.reset();
}

// The cached pointers aim into impl_, so low must not be reallocated while the machine lives.
Machine::Machine(const MachineConfig& config)
    : impl_(std::make_unique<Impl>(config)),
      now_(&impl_->now),
      activity_(&impl_->activity),
      low_(impl_->low.data()) {
  Impl& m = *impl_;
  // Points at the discarding sink from the start, so that soundSink() is not null even while the
  // units are being built.
  m.sound = &m.discard;
  m.vga = std::make_unique<Vga>(*this);
  // Can be set only once the VGA exists; the inline read8 and write8 go through it for video
  // addresses.
  plain_ = &m.vga->plainWrites();
  m.pit = std::make_unique<Pit>(*this);
  m.pic = std::make_unique<Pic>(*this);
  m.keyboard = std::make_unique<KeyboardController>(*this);
  m.cmos = std::make_unique<Cmos>(*this);

  // The units' own ports go straight to them (see Machine::inb).
  auto mapUnit = [&m](uint16_t first, uint16_t last, PortUnit unit) {
    // The counter is 32 bits wide because a 16-bit one would wrap and loop forever if last were
    // FFFFh.
    for (uint32_t p = first; p <= last; ++p) m.portUnits[p] = unit;
  };
  mapUnit(0x3B0, 0x3DF, PortUnit::Vga);
  mapUnit(0x40, 0x43, PortUnit::Pit);
  mapUnit(0x20, 0x21, PortUnit::Pic);
  mapUnit(0x60, 0x64, PortUnit::Keyboard);
  mapUnit(0x70, 0x71, PortUnit::Cmos);

  m.bios = std::make_unique<Bios>(*this);
  m.dos = std::make_unique<Dos>(*this, config.folders);
  m.pmode = std::make_unique<Pmode>(*this);
  // Booting comes last, when every unit exists and the unit ports are mapped.
  m.bios->boot();
}

// Units may call back into the machine while they go; keep the rest alive.
Machine::~Machine() { impl_->releaseUnits(); }

const MachineConfig& Machine::config() const { return impl_->config; }

Vga& Machine::vga() { return *impl_->vga; }
Pit& Machine::pit() { return *impl_->pit; }
Pic& Machine::pic() { return *impl_->pic; }
KeyboardController& Machine::keyboardController() { return *impl_->keyboard; }
Cmos& Machine::cmos() { return *impl_->cmos; }
Bios& Machine::bios() { return *impl_->bios; }
Dos& Machine::dos() { return *impl_->dos; }
Pmode& Machine::pmode() { return *impl_->pmode; }

// ---------------------------------------------------------------- programs --
const std::vector<std::string>& Machine::programStack() const { return impl_->programs; }
void Machine::pushProgram(std::string name) { impl_->programs.push_back(std::move(name)); }
void Machine::popProgram() {
  if (!impl_->programs.empty()) impl_->programs.pop_back();
}

// -------------------------------------------------------------------- host --
void Machine::setFrameSink(FrameSink* sink) { impl_->frames.target = sink; }
// Always the counting sink, so the frame number is known without a host.
FrameSink* Machine::frameSink() const { return &impl_->frames; }
// Null restores the discarding sink, so callers of soundSink() need no check.
void Machine::setSoundSink(SoundSink* sink) { impl_->sound = sink ? sink : &impl_->discard; }
SoundSink* Machine::soundSink() const { return impl_->sound; }
void Machine::setTraceSink(TraceSink* sink) { impl_->traceSink = sink; }
void Machine::setOutputSink(OutputSink* sink) { impl_->output = sink; }
OutputSink* Machine::outputSink() const { return impl_->output; }
uint64_t Machine::frameNumber() const { return impl_->frames.number; }
void Machine::setInput(Input* input) { impl_->input = input; }
Machine::Input* Machine::input() const { return impl_->input; }

// Records the request and returns without throwing; a later call replaces the status and message
// of an earlier one.
void Machine::requestQuit(int status, std::string message) {
  impl_->quit = true;
  impl_->quitStatus = status;
  impl_->quitMessage = std::move(message);
}
bool Machine::quitRequested() const { return impl_->quit; }

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t utf8Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t c = b(i);
  // The lead byte's top bits give the length: E2h >> 4 is Eh, so 3 bytes. A stray continuation
  // byte such as 80h matches no pattern and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the string is invalid; testing this first keeps the reads
  // below in bounds.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;                       // overlong
  if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
  // ED A0 80 would decode to U+D800, which is not a character of its own.
  if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
  // Refuses 4-byte forms of values below U+10000 and anything above U+10FFFF, such as F4 90 80 80.
  if (n == 4 && (c > 0xF4 || (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90)))
    return 0;
  return n;
}

}  // namespace

// JSON string escaping; bytes that are not valid UTF-8 become U+FFFD so the
// line stays valid JSON whatever a program passes.
std::string jsonEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  // No step in the loop header: each branch moves i past the bytes it has consumed.
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n", ++i;
    } else if (c == '\r') {
      out += "\\r", ++i;
    } else if (c == '\t') {
      out += "\\t", ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else if (size_t n = utf8Length(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Skips a single byte and tries again at the next, so FFh followed by "A" gives one U+FFFD
      // and then "A".
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
  return out;
}

// Without a sink it returns before any text is built. Fields follow the three fixed keys in the
// order given, and a repeated key is written twice.
void Machine::trace(std::string_view event, const TraceFields& fields) {
  Impl& m = *impl_;
  if (!m.traceSink) return;
  std::string line = "{\"frame\":" + std::to_string(m.frames.number) +
                     ",\"t_us\":" + std::to_string(m.now / kMicrosecond) +
                     ",\"event\":" + jsonEscape(event);
  for (const auto& [key, value] : fields) {
    line += ',';
    line += jsonEscape(key);
    line += ':';
    if (const auto* i = std::get_if<int64_t>(&value)) {
      line += std::to_string(*i);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      line += jsonEscape(*s);
    } else {
      // int64_t and std::string are ruled out above, so the variant holds a bool here and std::get
      // does not throw.
      line += std::get<bool>(value) ? "true" : "false";
    }
  }
  line += '}';
  m.traceSink->line(line);
}

}  // namespace pc
