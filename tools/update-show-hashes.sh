#!/bin/sh
# Regenerates tests/show_hashes.txt, the stored hashes of whole deterministic
# runs, after a change of the show on purpose (the cost model, an effect):
# builds, runs the WholeRunHashes tests in update mode, prints the values
# that changed. Review the diff of tests/show_hashes.txt and commit it.
set -e
BUILD=${1:-build}
cmake --build "$BUILD" -j "$(nproc)"
LUMENF_UPDATE_SHOW_HASHES=1 ctest --test-dir "$BUILD" -R 'WholeRunHashes' --output-on-failure -V |
  grep -E '^[0-9]+: [a-z0-9.]+ [0-9a-f]{16} \(was ' | sed 's/^[0-9]*: //' || true
git -C "$(dirname "$0")/.." diff --stat -- tests/show_hashes.txt
