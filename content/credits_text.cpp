// The terminal's text: the credits typed into 3 lines of 17 characters, as
// a stream of formats/credits_text_format.h. A typed character takes 6
// ticks, so the text runs with the script from tick 150 to about 13400.
#include <string>
#include <vector>

#include "content/credits_data.h"
#include "formats/credits_text_format.h"

namespace content {
namespace {

constexpr int kColumns = formats::kTerminalColumns;

class Stream {
 public:
  Bytes bytes;
  // The tick at which the next item is read, as the terminal will type it
  // (from tick 150 on, one item a pass at least as fast as the ticks run).
  int32_t time = 150;

  void text(const std::string& line) {
    for (char c : line) bytes.push_back(uint8_t(c));
    time += 6 * int32_t(line.size());
  }
  void command(formats::TextCommand c) {
    bytes.push_back(formats::kTextCommand);
    bytes.push_back(c);
    time += 6;
  }
  void wait(int n) {
    while (n > 0) {
      int step = n > 255 ? 255 : n;
      bytes.push_back(formats::kTextCommand);
      bytes.push_back(formats::kCommandWait);
      bytes.push_back(uint8_t(step));
      time += 5 * step;
      n -= step;
    }
  }
  // Waits until `tick`, so the text meets the words in the liquid.
  void at(int32_t tick) {
    if (tick > time) wait((tick - time + 4) / 5);
  }
  // A page: clear, then up to three lines, the highlighted one glinting;
  // then a pause of `hold` x 5 ticks. The cursor stays behind the last
  // line that has text (empty lines at the end are not moved to), so what
  // is typed next continues that line.
  void page(const std::vector<std::string>& lines, int hold, int glintLine = -1) {
    command(formats::kCommandClearAll);
    size_t used = lines.size();
    while (used > 0 && lines[used - 1].empty()) --used;
    for (size_t i = 0; i < used; ++i) {
      // A full line has already wrapped the cursor to the next row.
      if (i && lines[i - 1].size() < size_t(kColumns)) command(formats::kCommandNextRow);
      if (int(i) == glintLine) command(formats::kCommandGlintOn);
      text(lines[i]);
      if (int(i) == glintLine) command(formats::kCommandGlintOff);
    }
    wait(hold);
  }
  // The line slides in from the right to the middle of row 2: blocks of a
  // row up to column 0 (from row 0 that wraps to row 2) and 17 characters,
  // each block one place further left. The cursor starts on row 0.
  void slide(const std::string& line) {
    int target = (kColumns - int(line.size())) / 2;
    for (int shift = kColumns - 1; shift >= target; --shift) {
      std::string window = std::string(size_t(shift), ' ') + line;
      window.resize(size_t(kColumns), ' ');
      bytes.push_back(formats::kTextCommand);
      bytes.push_back(formats::kCommandBlock);
      bytes.push_back(uint8_t(kColumns + 1));
      bytes.push_back(formats::kTextCommand);
      bytes.push_back(formats::kCommandRowUp);
      for (char c : window) bytes.push_back(uint8_t(c));
      time += 6;
    }
  }
};

}  // namespace

Bytes creditsTextStream() {
  Stream s;
  s.command(formats::kCommandCursorOn);
  s.page({"    LUMENFLARE", "", "  the credits"}, 60, 0);
  s.page({"You have watched", "a demo for a 386", "and a VGA card:"}, 40);
  s.page({"320 x 200 pixels", "in 256 colours,", "with music."}, 40);
  s.page({"Nothing here was", "drawn by hand:", "all of it is"}, 20);
  s.page({"made by code of", "our own.", ""}, 20);
  s.at(2318);
  s.page({"CODE", "the Lumenflare", "team"}, 50, 0);
  s.page({"a virtual PC:", "DOS, BIOS, VGA,", "timer, keyboard"}, 20);
  s.at(3278);
  s.page({"GRAPHICS", "the Lumenflare", "team"}, 20, 0);
  s.page({"pictures, maps,", "portraits, logos:", "all generated"}, 0);
  s.at(4046);
  s.page({"MUSIC", "the Lumenflare", "team"}, 20, 0);
  s.page({"three modules,", "composed and", "synthesised"}, 10);
  s.at(4814);
  s.page({"BUILT WITH", "", ""}, 10, 0);
  s.command(formats::kCommandHome);
  s.slide("SDL2");
  s.wait(10);
  s.page({"SDL2: window,", "sound and keys"}, 0, 0);
  s.at(5390);
  s.page({"libxmp:", "plays the music"}, 0, 0);
  s.at(5582);
  s.page({"libpng:", "writes frames"}, 0, 0);
  s.at(5774);
  s.page({"FreeType:", "sets the letters"}, 0, 0);
  s.at(5966);
  s.page({"DejaVu fonts:", "the titles and", "these letters"}, 0, 0);
  s.page({"console fonts", "and Unifont:", "the text screens"}, 0);
  s.at(6350);
  s.page({"GREETINGS", "fly out to..."}, 20, 0);
  s.page({"everyone who", "still codes for", "the VGA,"}, 0);
  s.at(6926);
  // The cursor backs onto the question mark and a glinting "!" replaces it.
  s.page({"", "     bye?", ""}, 40, 1);
  s.command(formats::kCommandBackspace);
  s.command(formats::kCommandGlintOn);
  s.text("!");
  s.command(formats::kCommandGlintOff);
  s.wait(40);
  s.page({"No, not yet.", "", "More greetings:"}, 20, 2);
  s.page({"to the trackers,", "the sceners and", "the archivists,"}, 20);
  s.page({"to the makers of", "free software", "everywhere,"}, 20);
  s.page({"to the authors", "of SDL2, libxmp,", "libpng, FreeType"}, 20);
  s.page({"and to the", "DejaVu and the", "Unifont authors."}, 20);
  s.page({"Thank you for", "sharing your", "work with us!"}, 30, 2);
  s.page({"Lumenflare ran", "on a virtual PC", "of our own,"}, 20);
  s.page({"frame for frame", "the same on any", "machine."}, 20);
  s.page({"Press SPACE or", "ESC to leave,", "or stay a while"}, 40);
  s.page({"and watch the", "liquid ripple", "to the music."}, 60);
  s.page({"With thanks from", "the Lumenflare", "team"}, 40, 1);
  s.page({"to you, for", "watching to", "the end!"}, 60, 2);
  s.command(formats::kCommandCursorOff);
  s.at(12600);
  s.page({"", "   LUMENFLARE", ""}, 100, 1);
  s.command(formats::kCommandClearAll);
  s.command(formats::kCommandCursorOn);
  s.text("bye...");
  s.command(formats::kCommandStop);
  return s.bytes;
}

}  // namespace content
