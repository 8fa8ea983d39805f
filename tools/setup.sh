#!/bin/sh
# Installs the Debian packages the build, the tests and the show need, when
# they are missing. As root directly, otherwise through sudo; without either
# it prints the apt-get line to run and stops.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  clang-format clang-tidy libsdl2-dev libxmp-dev libpng-dev libfreetype-dev zlib1g-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core console-setup-linux unifont \
  ffmpeg openmpt123 sox xvfb xauth xdotool \
  emscripten node-acorn chromium dpkg-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO="sudo"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
