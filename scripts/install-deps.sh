#!/usr/bin/env bash
# The one list of Debian packages this project needs to build, test and play.
# Idempotent: installs only what is missing, and does nothing when all are present.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build pkg-config make g++ git clang libclang-rt-14-dev clang-format
  # libraries the game links
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev libvorbis-dev libogg-dev libsndfile1-dev
  # media builder: drawing, text, music synthesis
  libcairo2-dev libfreetype-dev libfontconfig-dev libfluidsynth-dev timgm6mb-soundfont
  fonts-dejavu-core fonts-cabinsketch fonts-comic-neue fonts-bebas-neue fonts-lobster
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth xdotool imagemagick unzip python3 appstream desktop-file-utils
  # the X fonts SDL's message boxes draw with (a bare Xvfb has none that fit), and xwininfo
  xfonts-base x11-utils
  # tests: sound files in the encodings common tools write
  sox
)

# `--web` (used by `make web` only, never by `make test`): the browser build's compiler and the
# browser its checks run in, plus a deb-src entry so that the libraries can be built from Debian's
# own source packages (scripts/build-web-libs.sh).
# node runs the checks (puppeteer-core from npm); npm comes with some node builds and is a package
# of its own in Debian.
WEB_PACKAGES=(emscripten chromium dpkg-dev nodejs)
WEB=0
if [ "${1:-}" = "--web" ]; then
  WEB=1
  PACKAGES+=("${WEB_PACKAGES[@]}")
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The browser build needs source packages from the same archive the machine installs from.
need_src=0
if [ "$WEB" = 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=1
fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_src" = 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps: these Debian packages are missing and I am not root and have no sudo:" >&2
    echo "  ${missing[*]}" >&2
    echo "install-deps: run as root: apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

if [ "$need_src" = 1 ]; then
  echo "install-deps: adding deb-src entries for the configured Debian archives"
  src=$(sed -n 's/^Types: deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if [ -n "$src" ]; then
    printf '%s\n' "$src" | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
  [ ${#missing[@]} -eq 0 ] && exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq || ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  echo "install-deps: this needs network access to Debian's package mirrors and root (or sudo) rights." >&2
  exit 1
fi
