#!/bin/sh
# The source checks of make test: clang-format (no file may need
# reformatting) and clang-tidy with the repository's .clang-tidy over every
# source file of the tree, in parallel.
#   tools/run-checks.sh [BUILD] [JOBS]
# BUILD must hold compile_commands.json (every CMake configure writes it).
set -e
BUILD=${1:-build}
JOBS=${2:-$(nproc)}
SRC=$(cd "$(dirname "$0")/.." && pwd)
cd "$SRC"
FILES=$(git ls-files '*.cpp' '*.h')
echo "== clang-format"
# shellcheck disable=SC2086
clang-format --dry-run --Werror $FILES
echo "== clang-tidy ($JOBS jobs)"
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "run-checks: $BUILD/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi
# clang-tidy reads the build's compile commands through clang, which knows
# none of gcc's own tuning options (-fvect-cost-model): a copy without them.
DB=$(mktemp -d)
trap 'rm -rf "$DB"' EXIT
sed 's/ -fvect-cost-model=[a-z-]*//g' "$BUILD/compile_commands.json" >"$DB/compile_commands.json"
# Every translation unit of the tree; headers are checked through them.
# Compiler warnings stay warnings here: the build (-Werror) judges them.
UNITS=$(git ls-files '*.cpp' | sed "s#^#$SRC/#" | tr '\n' ' ')
start=$(date +%s)
# shellcheck disable=SC2086
run-clang-tidy -quiet -p "$DB" -j "$JOBS" -extra-arg=-Wno-error $UNITS >"$BUILD/clang-tidy.log" 2>&1 || {
  grep -E '(warning|error): ' "$BUILD/clang-tidy.log" | sort -u | head -n 60
  echo "run-checks: clang-tidy found faults (log: $BUILD/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean, $(($(date +%s) - start)) s"
