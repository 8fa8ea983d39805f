#!/bin/sh
# Runs every benchmark program of the build; each prints its own figures.
BUILD=${1:-build}
for b in "$BUILD"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || exit 1
done
