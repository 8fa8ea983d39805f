/*
 * Builds the two texts that main prints to stdout before returning 0, without starting the
 * machine. Both are fixed when the program is built and depend on no option, folder or environment
 * variable. The help text is more than prose: manPage turns a text of this layout into a manual
 * page by looking at indents, blank lines and double blanks, so spacing carries meaning here. It
 * also repeats defaults and exit statuses that are decided in other files, and nothing ties the
 * two together when one of them changes.
 */
#include "app/help.h"

#ifndef LUMENF_VERSION
// Used only when the build defines no version of its own. The value has to be a string literal,
// quotes included, because versionText joins it to its neighbours by placing them side by side; a
// bare 1.2.3 from the compiler's command line would not compile.
#define LUMENF_VERSION "0.0.0"
#endif

namespace app {

// The three literals merge into one during compilation, so the fallback version gives "lumenf
// 0.0.0" and a line end. The line end belongs to the text because main prints it with fputs, which
// adds none. manPage puts "lumenf " before its version argument itself and places it inside a
// quoted header line, so it needs the bare number and not this string.
std::string versionText() { return "lumenf " LUMENF_VERSION "\n"; }

// The raw string keeps backslashes as typed, as in C:\, and ends at the first closing parenthesis
// followed by a quote. For manPage, the lines before the first blank one form the synopsis, and an
// unindented line directly above an indented one becomes a heading. An entry has exactly two
// blanks of indent, starts with a hyphen or "test", and needs two blanks before its description:
// "testexit.exe CODE [TYPE]" has just those two, and with one it would become plain text. The
// status 143 is the 128 + SIGTERM of InterruptWatch.
std::string helpText() {
  return R"(Usage: lumenf [OPTIONS] [-- DOS ARGUMENTS]
       lumenf archive list FILE | extract FILE NAME|--all DIR | verify FILE

Boots the virtual PC and runs lumenf.exe (the show) with the DOS arguments as
its command tail: "lumenf -- x" skips the setup screens once a configuration
exists, "lumenf -- ?" shows the setup's help.

Display and clock
  Virtual time always advances by the same fixed cost model: the same inputs
  give the same frames, audio and trace, in a window as well as headless.
  --headless            no window and no audio device; implies --deterministic
  --deterministic       unpaced: run as fast as the host can
  --realtime            paced to the audio device (SDL's; SDL_AUDIODRIVER=dummy
                        for none) while sound plays, else to the host clock
                        (the default with a window; with --headless: a paced
                        run without one)
  --frames N            stop cleanly after N display frames (exit status 0)
  --smooth              window: smooth scaling to the largest 4:3 area instead
                        of whole multiples of 320x240

Capture
  --record DIR          write DIR/frames.tsv (frame, virtual time in us,
                        program, hash of the 8-bit scan-out, hash of the DAC),
                        DIR/audio.wav and DIR/keys.txt (every key of the run,
                        also those typed in the window, as a --keys script)
  --png WHICH           also write DIR/frame-NNNNNN.png for the frames WHICH:
                        "all", "every:N" or a list "10,200,350" (needs --record)
  --video FILE          encode frames and audio into FILE with ffmpeg
  --trace FILE          one JSON object per line: program starts and exits with
                        their status words, player commands, marks, jumps,
                        panics and effect slots

Input
  --keys SCRIPT|FILE    scripted keys (see below), or a file of them (the
                        keys.txt of a --record folder replays that run)
  --mouse               a mouse driver answers int 33h (none by default)

Folders (created when missing, except the game folder)
  --game-dir DIR        the installed game folder, never written
                        (default: the folder "game" beside the lumenf binary)
  --user-dir DIR        the writable overlay of the current directory
                        (default: $XDG_DATA_HOME/lumenflare/user)
  --drive-c DIR         the folder behind C:\ (default: $XDG_DATA_HOME/lumenflare/c)
                        ($XDG_DATA_HOME defaults to ~/.local/share)

Programs and environment
  --program NAME        run NAME instead of lumenf.exe (e.g. lumenf.004, the main
                        part alone, from a text-mode prompt); the DOS arguments
                        are its command tail
  --autoplay            write the default configuration to C: when there is
                        none and skip the setup's screens
  --env NAME=VALUE      set a DOS environment variable (repeatable); the host's
                        BLASTER and ULTRASND are passed on when set
  --low-memory BYTES    cap the free conventional memory (PMODE low region)
  --high-memory BYTES   size of the extended memory (PMODE high region)
                        (BYTES: decimal, 0x hex, or with a K or M suffix)
  --help, --version

Key scripts
  A comma-separated list of items. "KEY" presses and releases a key once the
  program has taken the previous item; "+KEY" presses, "-KEY" releases; any
  item may be prefixed "@FRAME:" to happen at the start of that display
  frame, e.g. --keys "@100:space,enter,down,down,enter" or "+lshift,a,-lshift".
  Key names: esc enter space tab backspace up down left right pgup pgdn home
  end ins del a-z 0-9 kp0-kp9 kpplus kpminus kpenter kpmul kpdiv kpdot f1-f12
  lshift rshift ctrl alt rctrl ralt numlock capslock scrolllock minus equals
  lbracket rbracket semicolon quote backquote backslash comma period slash.
  A headless run whose program waits for a key when the script has nothing
  left ends after 10 seconds of virtual time with a message (status 3).

Keys
  In the show: Space skips the running effect, Esc ends the whole show.
  In the setup's menus: Up, Down, Home, End, PgUp, PgDn (or the keypad digits
  8 2 7 1 9 3) move, Enter or Space chooses, Esc leaves the menu; in the notes
  viewer Up, Down, PgUp, PgDn scroll and Enter or Esc close it.
  In the window: Alt+Enter toggles full screen, F12 writes a PNG screenshot,
  closing the window or Ctrl-C in the terminal ends the run cleanly.

Exit status
  the exit code (low byte of the DOS status word) of lumenf.exe or of the
  --program; 0 after --frames N; 2 for a bad option or an option that cannot
  be honoured; 3 when a headless wait can never end or the program does not
  exist; 130 after Ctrl-C in the terminal, 143 after SIGTERM.

Diagnostic programs (for --program; used by the tests)
  testpic.exe [N]       mode 13h test picture; waits N frames, or for a key
  testwait.exe [N]      waits N display frames (default 70) in text mode
  testretrace.exe [N]   polls 3DAh for N retraces, prints the frames that passed
  testtone.exe [N]      a 440 Hz square wave to the sound output for N frames
  testkey.exe           waits for a key and prints its scan and character code
  testexit.exe CODE [TYPE]  ends with that exit code and termination type
                        (1 = Ctrl-C, 2 = critical error, 3 = resident)
  testrun.exe NAME [ARGS]   runs NAME and prints its status word or DOS error
  testnest.exe DEPTH    starts itself DEPTH levels deep, prints the stack
  testenv.exe NAME...   prints the DOS environment variables NAME...
  testfault.exe         fails with a fatal fault inside the program
  testfiles.exe         writes to C:\ and the current directory and tries names
                        that must be refused, printing every DOS result
)";
}

}  // namespace app
