#!/usr/bin/env bash
# Builds the libraries the browser build links, with emscripten, from Debian's own source packages.
# This is the one list of their versions. Each library is built once into the cache folder
# (default build-web/libs; a stamp file per library), so later runs only check the stamps.
#   scripts/build-web-libs.sh [CACHE_FOLDER [PACKAGE...]]   (PACKAGEs: build only these)
# Needs `scripts/install-deps.sh --web` first (emscripten, dpkg-dev and a deb-src entry).
set -euo pipefail

LIBS=(
  # source package   version          (SDL first: its configure, the longest step by far, runs on
  #                                     one core while the others build)
  "libsdl2           2.26.5+dfsg-1"
  "zlib              1:1.2.13.dfsg-1"
  "libpng1.6         1.6.39-2+deb12u5"
  "libjpeg-turbo     1:2.1.5-2"
  "libogg            1.3.5-3"
  "libvorbis         1.3.7-1"
  "libsndfile        1.2.0-1+deb12u1"
)

CACHE=$(realpath -m "${1:-build-web/libs}")
shift || true
ONLY=" $* "
PREFIX=$CACHE/prefix
SRC=$CACHE/src
JOBS=${JOBS:-3}
mkdir -p "$PREFIX" "$SRC"

# The machine's node may not be Debian's: point it at Debian's node modules, and run CMake's
# try-run programs with a flag set this node accepts (else every size check fails).
export NODE_PATH=/usr/share/nodejs
EMU="-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$EMU"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export CFLAGS="-O2" CXXFLAGS="-O2"

fetch() { # package version -> prints the unpacked folder
  local pkg=$1 ver=$2 upstream=${2#*:}
  upstream=${upstream%-*}
  local dir
  dir=$(find "$SRC" -maxdepth 1 -type d -name "*-${upstream%%+*}*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$SRC" && apt-get source -qq --only-source "$pkg=$ver" >&2)
    dir=$(find "$SRC" -maxdepth 1 -type d -name "*-${upstream%%+*}*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "build-web-libs: no source folder for $pkg $ver" >&2; exit 1; }
  echo "$dir"
}

cmake_lib() { # source-folder cmake-options...
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" "${CMAKE_COMMON[@]}" "$@" >"$dir/build-web.log" 2>&1 ||
    { tail -30 "$dir/build-web.log" >&2; exit 1; }
  cmake --build "$dir/build-web" -j"$JOBS" >>"$dir/build-web.log" 2>&1 &&
    cmake --install "$dir/build-web" >>"$dir/build-web.log" 2>&1 ||
    { tail -30 "$dir/build-web.log" >&2; exit 1; }
}

build() { # package version source-folder
  local pkg=$1 ver=$2 dir=$3 start=$SECONDS
  case $pkg in
  zlib) # its CMake files want a file Debian's source drops
    (cd "$dir" && emconfigure ./configure --static --prefix="$PREFIX" >build-web.log 2>&1 &&
      emmake make -j"$JOBS" libz.a >>build-web.log 2>&1 && emmake make install >>build-web.log 2>&1) ||
      { tail -30 "$dir/build-web.log" >&2; exit 1; } ;;
  libpng1.6) cmake_lib "$dir" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$PREFIX" ;;
  libjpeg-turbo) cmake_lib "$dir" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF ;;
  libogg) cmake_lib "$dir" -DINSTALL_DOCS=OFF ;;
  libvorbis) cmake_lib "$dir" ;;
  libsndfile) cmake_lib "$dir" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON ;;
  libsdl2) cmake_lib "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
  esac
  echo "$ver" >"$PREFIX/.built-$pkg"
  echo "build-web-libs: $pkg done in $((SECONDS - start)) s"
}

background=()
for entry in "${LIBS[@]}"; do
  read -r pkg ver <<<"$entry"
  if [ "$ONLY" != "  " ] && [[ "$ONLY" != *" $pkg "* ]]; then continue; fi
  stamp=$PREFIX/.built-$pkg
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ver" ]; then continue; fi
  echo "build-web-libs: $pkg $ver"
  dir=$(fetch "$pkg" "$ver")
  if [ "$pkg" = libsdl2 ]; then
    build "$pkg" "$ver" "$dir" &
    background+=($!)
  else
    build "$pkg" "$ver" "$dir"
  fi
done
for job in "${background[@]}"; do
  wait "$job" || { echo "build-web-libs: a library failed to build" >&2; exit 1; }
done
