#!/usr/bin/env bash
# Builds the libraries the browser app links (zlib, SDL2, FreeType, SDL2_image, SDL2_ttf,
# libzip, pugixml, libsodium) from Debian's own source packages with emscripten, once per
# machine, into a cache outside the clone; prints the folder they are in (include/, lib/).
#
#   bash scripts/web_deps.sh          (progress on stderr, the folder on stdout)
#   BRIVO_CACHE_DIR   the cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/brivo)
#   JOBS              build jobs (default: the cores, at most 6)
#
# The folder is named by a key: the Debian versions of the packages the sources come from,
# emscripten's version and this file (the recipe and its flags). Another clone, or a second
# run, with the same key takes the folder as it is; a changed key builds a new one. A build
# that did not finish is started again. Needs emscripten and the build tools (scripts/web.sh
# installs them).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
CACHE=${BRIVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brivo}/web-deps
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)

# Debian source package -> one binary package built from it, whose version names the source.
SOURCES=(zlib:zlib1g libsdl2:libsdl2-2.0-0 freetype:libfreetype6 libsdl2-image:libsdl2-image-2.0-0
         libsdl2-ttf:libsdl2-ttf-2.0-0 libzip:libzip4 pugixml:libpugixml1v5 libsodium:libsodium23)
version_of() {
  local v
  v=$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2; exit}')
  [ -n "$v" ] && [ "$v" != "(none)" ] || { echo "web deps: Debian knows no package $1 (apt-get update?)" >&2; exit 1; }
  echo "${v%+b[0-9]*}"  # a binary-only rebuild has the same source
}
key_text=""
for s in "${SOURCES[@]}"; do key_text+="${s%%:*} $(version_of "${s#*:}")"$'\n'; done
key_text+="$(emcc --version 2>/dev/null | head -1)"$'\n'
key_text+="$(sha256sum "$0" | cut -d' ' -f1)"$'\n'
KEY=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
DEPS=$CACHE/$KEY
WORK=$CACHE/$KEY.work        # sources, build folders, logs; removed once the folder is whole

# One builder at a time per machine; a second one waits and then finds the folder whole.
exec 9>"$CACHE/.lock"
flock 9
if [ -f "$DEPS/.complete" ]; then
  echo "web deps: reused $DEPS" >&2
  echo "$DEPS"
  exit 0
fi
echo "web deps: building into $DEPS (key $KEY):" >&2
printf '  %s\n' "${SOURCES[@]%%:*}" >&2
mkdir -p "$DEPS" "$WORK"
printf '%s' "$key_text" >"$DEPS/.key"
SRC=$WORK/src
mkdir -p "$SRC"
APT=$WORK/apt

# deb-src for the Debian archive the system's own lists name (its mirror, its keyring); the
# security suite's mirror may carry no sources, so the release's own versions are taken.
apt_setup() {
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/sources.list.d"
  : >"$APT/sources.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: keep Debian's, turn their Types into deb-src.
    awk 'BEGIN{RS="";ORS="\n\n"} /debian/ && !/debian-security/ {gsub(/Types: deb/,"Types: deb-src"); print}' \
      "$f" >>"$APT/sources.list.d/debian-src.sources"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb .*debian' /etc/apt/sources.list | grep -v security \
      | sed 's/^deb /deb-src /' >>"$APT/sources.list" || true
  fi
}
APT_OPTS=(-o "Dir::Etc::sourcelist=$APT/sources.list" -o "Dir::Etc::sourceparts=$APT/sources.list.d"
          -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")

# fetch_source PACKAGE: unpacks Debian's source of PACKAGE under $SRC once; prints its folder.
fetch_source() {
  local pkg=$1 dir
  dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    if [ ! -f "$APT/updated" ]; then
      apt_setup
      echo "web deps: reading Debian's source lists" >&2
      apt-get "${APT_OPTS[@]}" update -qq >&2
      touch "$APT/updated"
    fi
    mkdir -p "$SRC"
    echo "web deps: fetching Debian's source package $pkg" >&2
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source -qq "$pkg" >&2)
    dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    [ -n "$dir" ] || { echo "web deps: no source folder for $pkg" >&2; exit 1; }
  fi
  echo "$dir"
}

# Configure checks that run a test program run it in node. emcmake's default passes a flag
# this node refuses, and node's own fetch would take the program's wasm file for an address.
EMULATOR=$WORK/node-emulator
printf '#!/bin/sh\nexec node --no-experimental-fetch "$@"\n' >"$EMULATOR"
chmod +x "$EMULATOR"

# cmake_dep NAME PACKAGE [cmake flags...]: builds a CMake source package into $DEPS once.
cmake_dep() {
  local name=$1 pkg=$2; shift 2
  [ -f "$DEPS/.done-$name" ] && return 0
  local dir; dir=$(fetch_source "$pkg")
  local t0; t0=$(date +%s)
  echo "web deps: building $name (log: $WORK/$name.log)" >&2
  rm -rf "$WORK/build/$name"
  { emcmake cmake -S "$dir" -B "$WORK/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_FIND_ROOT_PATH="$DEPS" \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR" "$@" &&
    cmake --build "$WORK/build/$name" -j "$JOBS" &&
    cmake --install "$WORK/build/$name"; } >"$WORK/$name.log" 2>&1 \
    || { tail -30 "$WORK/$name.log" >&2; echo "web deps: $name failed" >&2; exit 1; }
  touch "$DEPS/.done-$name"
  echo "web deps: $name in $(( $(date +%s) - t0 )) s" >&2
}

# configure_dep NAME PACKAGE [configure flags...]: a configure-script source package, built
# in a copy of its folder (zlib's configure builds in place), into $DEPS once.
configure_dep() {
  local name=$1 pkg=$2; shift 2
  [ -f "$DEPS/.done-$name" ] && return 0
  local dir; dir=$(fetch_source "$pkg")
  local t0; t0=$(date +%s)
  echo "web deps: building $name (log: $WORK/$name.log)" >&2
  rm -rf "$WORK/build/$name"; mkdir -p "$WORK/build"
  cp -a "$dir" "$WORK/build/$name"
  ( cd "$WORK/build/$name" &&
    { [ -x configure ] || autoreconf -fi; } &&
    emconfigure ./configure --prefix="$DEPS" "$@" &&
    emmake make -j "$JOBS" && emmake make install ) >"$WORK/$name.log" 2>&1 \
    || { tail -30 "$WORK/$name.log" >&2; echo "web deps: $name failed" >&2; exit 1; }
  touch "$DEPS/.done-$name"
  echo "web deps: $name in $(( $(date +%s) - t0 )) s" >&2
}

T0=$(date +%s)
# Every source first (one reader of the lists), then the builds: libsodium's long serial
# configure and pugixml beside the chain the others form (zlib, FreeType, SDL2 and its
# libraries, libzip), so a small machine's cores are not left idle.
for s in "${SOURCES[@]}"; do fetch_source "${s%%:*}" >/dev/null; done
(
  configure_dep sodium libsodium --host=wasm32-unknown-emscripten --disable-shared --enable-static --disable-asm \
    --disable-ssp --without-pthreads
  cmake_dep pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
) &
side=$!
configure_dep zlib zlib --static
cmake_dep sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_dep freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_dep sdl2_image libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_VENDORED=OFF
cmake_dep sdl2_ttf libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_dep libzip libzip -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
wait "$side" || { echo "web deps: libsodium or pugixml failed" >&2; exit 1; }
# Header-only JSON library: Debian's headers, seen through a folder of their own.
mkdir -p "$DEPS/include"
[ -e "$DEPS/include/nlohmann" ] || ln -s /usr/include/nlohmann "$DEPS/include/nlohmann"
# The sources unpacked say which versions were really built.
find "$SRC" -maxdepth 1 -mindepth 1 -type d -printf '%f\n' 2>/dev/null | sort >"$DEPS/.sources" || true
touch "$DEPS/.complete"
rm -rf "$WORK"
echo "web deps: built in $(( $(date +%s) - T0 )) s" >&2
echo "$DEPS"
