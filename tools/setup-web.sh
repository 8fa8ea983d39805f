#!/bin/sh
# Unpacks libxmp's Debian source package into the browser build tree, where
# emcc compiles it (emscripten's own ports cannot be fetched, and nothing is
# downloaded while building). The source needs a deb-src entry for the
# archive the machine already uses: one is added beside the machine's own
# entries (same archive, suites and keys) when there is none. The packages
# themselves (emscripten, node-acorn, chromium, dpkg-dev) come with
# tools/setup.sh.
#   tools/setup-web.sh BUILD_DIR
set -e
BUILD=${1:-build-web}
[ -f "$BUILD/libxmp-src/include/xmp.h" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO="sudo"
else
  SUDO="none"
fi
apt_root() {
  if [ "$SUDO" = none ]; then
    echo "tools/setup-web.sh: needs root for: apt-get $*" >&2
    exit 1
  fi
  # Other builds on the same machine may run apt at the same time.
  if command -v flock >/dev/null 2>&1; then
    $SUDO env DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock apt-get "$@"
  else
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@"
  fi
}

if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Types:.*deb' "$f" && src="$f" && break
  done
  if [ -n "$src" ]; then
    sed -n '1,/^$/p' "$src" | sed 's/^Types:.*/Types: deb-src/' \
      | { [ "$SUDO" = none ] && cat >/dev/null || $SUDO tee /etc/apt/sources.list.d/lumenflare-deb-src.sources >/dev/null; }
  else
    grep '^deb ' /etc/apt/sources.list | head -n 1 | sed 's/^deb /deb-src /' \
      | { [ "$SUDO" = none ] && cat >/dev/null || $SUDO tee /etc/apt/sources.list.d/lumenflare-deb-src.list >/dev/null; }
  fi
  apt_root update -qq
fi

mkdir -p "$BUILD"
rm -rf "$BUILD/libxmp-src" "$BUILD/libxmp-download"
mkdir -p "$BUILD/libxmp-download"
if ! (cd "$BUILD/libxmp-download" && apt-get source -qq libxmp >/dev/null 2>&1); then
  # The package lists may not know the deb-src entry yet.
  apt_root update -qq
  (cd "$BUILD/libxmp-download" && apt-get source -qq libxmp >/dev/null)
fi
dir=$(find "$BUILD/libxmp-download" -mindepth 1 -maxdepth 1 -type d -name 'libxmp-*' | head -n 1)
if [ -z "$dir" ] || [ ! -f "$dir/include/xmp.h" ]; then
  echo "tools/setup-web.sh: apt-get source libxmp gave no libxmp source tree" >&2
  exit 1
fi
mv "$dir" "$BUILD/libxmp-src"
rm -rf "$BUILD/libxmp-download"
echo "libxmp source: $BUILD/libxmp-src ($(basename "$dir"))"
