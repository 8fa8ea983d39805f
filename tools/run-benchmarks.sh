#!/bin/sh
# Runs every benchmark program of the build; each prints its own figures.
# The whole-run ones find build/lumenf, its game folder and tools/ through
# LUMENF_BUILD_DIR and LUMENF_SOURCE_DIR.
BUILD=${1:-build}
LUMENF_BUILD_DIR=$(cd "$BUILD" && pwd)
LUMENF_SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
export LUMENF_BUILD_DIR LUMENF_SOURCE_DIR
for b in "$BUILD"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || exit 1
done
# The window's CPU beside a video player's (Xvfb, ffmpeg); skipped without them.
"$(dirname "$0")/window-cpu-bench.sh" "$BUILD" || exit 1
