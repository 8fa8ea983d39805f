#!/bin/sh
# Builds the libFuzzer targets with clang in a build directory of their own
# (BUILD-fuzz, configured with only pc and runtime) and runs each briefly.
#   tools/run-fuzz.sh [BUILD] [SECONDS]
set -e
BUILD=${1:-build}
SECONDS_EACH=${2:-20}
FUZZ="$BUILD-fuzz"
SRC=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$FUZZ/build.ninja" ]; then
  cmake -S "$SRC" -B "$FUZZ" -G Ninja -DLUMENF_FUZZ_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
TARGETS="archive_fuzz lzss3_fuzz"
cmake --build "$FUZZ" --target $TARGETS
for t in $TARGETS; do
  corpus="$FUZZ/corpus/$t"
  mkdir -p "$corpus"
  echo "== $t (${SECONDS_EACH}s)"
  "$FUZZ/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "$corpus" 2>&1 | tail -n 3
done
