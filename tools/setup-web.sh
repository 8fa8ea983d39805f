#!/bin/sh
# Prepares the browser build: Debian's emscripten (with Debian's acorn for
# its JavaScript optimiser) and Chromium for the page's tests, and libxmp's
# Debian source package unpacked into the web build tree, where emcc
# compiles it. Packages are installed as root directly or through sudo; the
# source package needs a deb-src entry for the archive the machine already
# uses, which is added when it is missing.
#   tools/setup-web.sh BUILD_DIR
set -e
BUILD=${1:-build-web}
PACKAGES="emscripten node-acorn chromium dpkg-dev"

if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO="sudo"
else
  SUDO="none"
fi
as_root() {
  if [ "$SUDO" = none ]; then
    echo "tools/setup-web.sh: run as root: $*" >&2
    exit 1
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive "$@"
}

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
updated=no
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  as_root apt-get update -qq
  updated=yes
  as_root apt-get install -y -qq --no-install-recommends $missing
fi

mkdir -p "$BUILD"
if [ ! -f "$BUILD/libxmp-src/include/xmp.h" ]; then
  # A deb-src entry beside the machine's own deb entries (same archive,
  # suites and keys), unless one is there already.
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    src=""
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && grep -q '^Types:.*deb' "$f" && src="$f" && break
    done
    if [ -n "$src" ]; then
      sed -n '1,/^$/p' "$src" | sed 's/^Types:.*/Types: deb-src/' \
        | as_root tee /etc/apt/sources.list.d/lumenflare-deb-src.sources >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | head -n 1 | sed 's/^deb /deb-src /' \
        | as_root tee /etc/apt/sources.list.d/lumenflare-deb-src.list >/dev/null
    fi
    updated=no
  fi
  [ "$updated" = yes ] || as_root apt-get update -qq
  rm -rf "$BUILD/libxmp-src" "$BUILD/libxmp-download"
  mkdir -p "$BUILD/libxmp-download"
  (cd "$BUILD/libxmp-download" && apt-get source -qq libxmp >/dev/null)
  dir=$(find "$BUILD/libxmp-download" -mindepth 1 -maxdepth 1 -type d -name 'libxmp-*' | head -n 1)
  if [ -z "$dir" ] || [ ! -f "$dir/include/xmp.h" ]; then
    echo "tools/setup-web.sh: apt-get source libxmp gave no libxmp source tree" >&2
    exit 1
  fi
  mv "$dir" "$BUILD/libxmp-src"
  rm -rf "$BUILD/libxmp-download"
fi
