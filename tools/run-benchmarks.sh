#!/bin/sh
# Runs every benchmark program of the build; each prints its own figures.
BUILD=${1:-build}
for b in "$BUILD"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || exit 1
done
# The window's CPU beside a video player's (Xvfb, ffmpeg); skipped without them.
"$(dirname "$0")/window-cpu-bench.sh" "$BUILD" || exit 1
