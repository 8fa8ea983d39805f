#!/bin/sh
# Runs the show: in a window when a display is there, otherwise headless,
# recording the run to out/ (a video and the frame log).
set -e
BUILD=${1:-build}
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec "$BUILD/lumenf"
fi
mkdir -p out
echo "No display: recording the show to out/ (out/lumenflare.mp4, out/frames.tsv)"
exec "$BUILD/lumenf" --autoplay --headless --record out --video out/lumenflare.mp4
