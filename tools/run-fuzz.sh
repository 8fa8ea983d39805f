#!/bin/sh
# Builds the libFuzzer targets with clang in a build directory of their own
# (BUILD-fuzz, every library instrumented) and runs each briefly.
#   tools/run-fuzz.sh [BUILD] [SECONDS]
set -e
BUILD=${1:-build}
SECONDS_EACH=${2:-10}
FUZZ="$BUILD-fuzz"
SRC=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$FUZZ/build.ninja" ]; then
  cmake -S "$SRC" -B "$FUZZ" -G Ninja -DLUMENF_FUZZ_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
# Every *_fuzz.cpp of the tree is a target named after its file.
TARGETS=$(cd "$SRC" && find . -name '*_fuzz.cpp' -not -path './build*' | sed 's#.*/##; s#\.cpp$##' | sort | tr '\n' ' ')
cmake --build "$FUZZ" --target $TARGETS
for t in $TARGETS; do
  corpus="$FUZZ/corpus/$t"
  mkdir -p "$corpus"
  echo "== $t (${SECONDS_EACH}s)"
  log="$FUZZ/$t.log"
  # Inputs that once found a fault start every run (tools/fuzz-seeds/TARGET).
  seeds="$SRC/tools/fuzz-seeds/$t"
  [ -d "$seeds" ] || seeds=""
  if ! "$FUZZ/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "$corpus" $seeds >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$t: the fuzz target found a failure (log: $log)" >&2
    exit 1
  fi
  grep -E 'stat::number_of_executed_units' "$log" || true
done
