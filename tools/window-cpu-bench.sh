#!/bin/bash
# CPU of the whole show in a window on a private Xvfb display (SDL's dummy
# audio driver), as a share of one core, and beside it, in the same run,
# ffmpeg -re decoding the show's own video (made once with --video into the
# build folder) to nothing: the window should cost no more than watching
# the video. FRAMES=N runs the first N frames instead of the whole show.
# Skipped, saying so, without Xvfb or ffmpeg.
set -u
BUILD=${1:-build}
LUMENF="$BUILD/lumenf"
for tool in Xvfb ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "window CPU benchmark skipped: $tool is not installed"
    exit 0
  fi
done
if [ ! -x "$LUMENF" ] || [ ! -f "$BUILD/game/lumenf.exe" ]; then
  echo "window CPU benchmark skipped: $LUMENF or its game folder is not built"
  exit 0
fi

work=$(mktemp -d /tmp/lumenf-window-bench-XXXXXX)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

frames=()
[ -n "${FRAMES:-}" ] && frames=(--frames "$FRAMES")
video="$BUILD/bench-show${FRAMES:+-$FRAMES}.mp4"
if [ ! -s "$video" ]; then
  echo "making $video (once) ..."
  XDG_DATA_HOME="$work/video-data" "$LUMENF" --headless --autoplay "${frames[@]}" \
    --video "$video" >/dev/null 2>&1 || { echo "cannot make $video"; exit 1; }
fi

# Xvfb picks a free display and tells its number once it is ready.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ server <&3
read -r display <&3
if [ -z "$display" ]; then
  echo "window CPU benchmark skipped: Xvfb did not start"
  exit 0
fi

# user+system seconds and wall seconds of a command, via bash's time.
measure() {
  local out=$1
  shift
  local TIMEFORMAT="%U %S %R"
  { time "$@" >/dev/null 2>&1; } 2>"$out"
}

measure "$work/window.time" env DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  XDG_DATA_HOME="$work/window-data" "$LUMENF" --autoplay "${frames[@]}" &
window=$!
measure "$work/video.time" ffmpeg -nostdin -hide_banner -loglevel error -re -i "$video" -f null - &
decode=$!
wait "$window" "$decode"

report() {
  read -r user sys wall <"$2"
  awk -v name="$1" -v u="$user" -v s="$sys" -v w="$wall" \
    'BEGIN { printf "  %-34s %7.1f s wall  %6.1f s CPU  %5.1f %% of a core\n", name, w, u + s, 100 * (u + s) / w }'
}
echo "== window CPU (${FRAMES:-whole show} frames, Xvfb, dummy audio)"
report "lumenf in a window" "$work/window.time"
report "ffmpeg -re decoding its video" "$work/video.time"
