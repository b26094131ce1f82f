#!/usr/bin/env bash
# Builds the app for web browsers (WebAssembly, Debian's emscripten) and serves it with the
# week packs on https://127.0.0.1:8080/ through the repo's nginx config (deploy/nginx), laid
# out as a host holds them (scripts/publish.sh: the packs at Android/NN beside the app).
#
#   bash scripts/web.sh               install, build, serve
#   bash scripts/web.sh --build-only  install and build, then stop
#   bash scripts/web.sh --smoke       build, serve, and drive the page in headless Chromium
#   bash scripts/web.sh --deps-only   install, build the libraries, fetch puppeteer-core, stop
#   DESKTOP_BUILD_DIR=build/test DESKTOP_BUILD_REUSE=1 bash scripts/web.sh --build-only
#                                     takes the sample content, packs and key from that
#                                     desktop build as it is (no configure, no build there)
#
# The libraries the app needs are built from Debian's own source packages with emcmake
# into $BUILD_DIR/deps, once: a rebuild finds them there and goes straight to the app.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build/web}
# The desktop build makes the sample content, its week packs and their signing key.
DESKTOP_BUILD_DIR=${DESKTOP_BUILD_DIR:-build/release}
PORT=${PORT:-8080}
JOBS=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
MODE=serve
case "${1:-}" in
  --build-only) MODE=build ;;
  --smoke) MODE=smoke ;;
  --deps-only) MODE=deps ;;
  "") ;;
  *) echo "web: unknown argument $1 (--build-only, --smoke)" >&2; exit 2 ;;
esac

mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
DEPS=$BUILD_DIR/deps          # installed libraries (include/, lib/)
SRC=$BUILD_DIR/deps-src       # unpacked Debian source packages
APT=$BUILD_DIR/apt            # private apt folder with a deb-src list
export NODE_PATH=/usr/share/nodejs

# --- Debian packages: the toolchain, the browser for the smoke test, header-only libraries
PACKAGES=(emscripten node-acorn dpkg-dev autoconf automake libtool cmake ninja-build pkg-config python3
          nlohmann-json3-dev chromium
          # publishing and serving the site as its host does (scripts/publish.sh, deploy/nginx)
          nginx libnginx-mod-http-brotli-static brotli openssl)
# npm comes with some node packages; Debian has it apart.
command -v npm >/dev/null || PACKAGES+=(npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${#missing[@]} Debian packages: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Debian source packages, fetched through the private apt folder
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
      echo "web: reading Debian's source lists" >&2
      apt-get "${APT_OPTS[@]}" update -qq >&2
      touch "$APT/updated"
    fi
    mkdir -p "$SRC"
    echo "web: fetching Debian's source package $pkg" >&2
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source -qq "$pkg" >&2)
    dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    [ -n "$dir" ] || { echo "web: no source folder for $pkg" >&2; exit 1; }
  fi
  echo "$dir"
}

# Configure checks that run a test program run it in node. emcmake's default passes a flag
# this node refuses, and node's own fetch would take the program's wasm file for an address.
EMULATOR=$BUILD_DIR/node-emulator
printf '#!/bin/sh\nexec node --no-experimental-fetch "$@"\n' >"$EMULATOR"
chmod +x "$EMULATOR"

# cmake_dep NAME PACKAGE [cmake flags...]: builds a CMake source package into $DEPS once.
cmake_dep() {
  local name=$1 pkg=$2; shift 2
  [ -f "$DEPS/.done-$name" ] && return 0
  local dir; dir=$(fetch_source "$pkg")
  echo "web: building $name for the browser (log: $BUILD_DIR/deps-$name.log)"
  rm -rf "$BUILD_DIR/deps-build/$name"
  { emcmake cmake -S "$dir" -B "$BUILD_DIR/deps-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$DEPS" -DCMAKE_PREFIX_PATH="$DEPS" -DCMAKE_FIND_ROOT_PATH="$DEPS" \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR" "$@" &&
    cmake --build "$BUILD_DIR/deps-build/$name" -j "$JOBS" &&
    cmake --install "$BUILD_DIR/deps-build/$name"; } >"$BUILD_DIR/deps-$name.log" 2>&1 \
    || { tail -30 "$BUILD_DIR/deps-$name.log"; echo "web: $name failed" >&2; exit 1; }
  touch "$DEPS/.done-$name"
}

# configure_dep NAME PACKAGE [configure flags...]: a configure-script source package, built
# in a copy of its folder (zlib's configure builds in place), into $DEPS once.
configure_dep() {
  local name=$1 pkg=$2; shift 2
  [ -f "$DEPS/.done-$name" ] && return 0
  local dir; dir=$(fetch_source "$pkg")
  echo "web: building $name for the browser (log: $BUILD_DIR/deps-$name.log)"
  rm -rf "$BUILD_DIR/deps-build/$name"; mkdir -p "$BUILD_DIR/deps-build"
  cp -a "$dir" "$BUILD_DIR/deps-build/$name"
  ( cd "$BUILD_DIR/deps-build/$name" &&
    { [ -x configure ] || autoreconf -fi; } &&
    emconfigure ./configure --prefix="$DEPS" "$@" &&
    emmake make -j "$JOBS" && emmake make install ) >"$BUILD_DIR/deps-$name.log" 2>&1 \
    || { tail -30 "$BUILD_DIR/deps-$name.log"; echo "web: $name failed" >&2; exit 1; }
  touch "$DEPS/.done-$name"
}

mkdir -p "$DEPS" "$SRC"
T0=$(date +%s)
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
cmake_dep pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
configure_dep sodium libsodium --host=wasm32-unknown-emscripten --disable-shared --enable-static --disable-asm --disable-ssp \
  --without-pthreads
# Header-only JSON library: Debian's headers, seen through a folder of their own.
mkdir -p "$DEPS/include"
[ -e "$DEPS/include/nlohmann" ] || ln -s /usr/include/nlohmann "$DEPS/include/nlohmann"
echo "web: libraries ready in $DEPS ($(( $(date +%s) - T0 )) s)"
if [ "$MODE" = deps ]; then
  # What the browser tests drive Chromium with.
  NODE_DIR=$BUILD_DIR/node
  if [ ! -d "$NODE_DIR/node_modules/puppeteer-core" ]; then
    echo "web: installing puppeteer-core from npm into $NODE_DIR"
    mkdir -p "$NODE_DIR"
    (cd "$NODE_DIR" && npm install --silent --no-audit --no-fund puppeteer-core >/dev/null)
  fi
  exit 0
fi

# --- Sample content, its week packs and their signing key come from the desktop build
if [ "${DESKTOP_BUILD_REUSE:-0}" = 1 ]; then
  # The test build already made them (scripts/test.sh): no second desktop build.
  for need in content/resources content/server/Android pack-keys/dev.public; do
    [ -e "$DESKTOP_BUILD_DIR/$need" ] || { echo "web: $DESKTOP_BUILD_DIR has no $need" >&2; exit 1; }
  done
  echo "web: sample content, packs and key from $DESKTOP_BUILD_DIR as it is"
else
bash scripts/deps.sh
echo "web: desktop build for the sample content in $DESKTOP_BUILD_DIR"
cmake -S . -B "$DESKTOP_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVO_TESTS=OFF -DBRIVO_BENCH=OFF \
  >"$DESKTOP_BUILD_DIR.configure.log" 2>&1 || { cat "$DESKTOP_BUILD_DIR.configure.log"; exit 1; }
cmake --build "$DESKTOP_BUILD_DIR" -j "$JOBS" >"$DESKTOP_BUILD_DIR.build.log" 2>&1 \
  || { tail -30 "$DESKTOP_BUILD_DIR.build.log"; exit 1; }
fi
DESKTOP=$(cd "$DESKTOP_BUILD_DIR" && pwd)
KEY=$(tr -d '[:space:]' <"$DESKTOP/pack-keys/dev.public")

# --- The app
APP=$BUILD_DIR/app
echo "web: building the app for the browser in $APP (log: $APP.build.log)"
emcmake cmake -S . -B "$APP" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVO_WEB=ON \
  -DBRIVO_WEB_DEPS="$DEPS" -DBRIVO_WEB_RESOURCES="$DESKTOP/content/resources" \
  -DBRIVO_PACK_PUBLIC_KEY="$KEY" >"$APP.configure.log" 2>&1 || { tail -30 "$APP.configure.log"; exit 1; }
cmake --build "$APP" -j "$JOBS" >"$APP.build.log" 2>&1 || { grep -E "error|Error" "$APP.build.log" | head -30; exit 1; }
SITE=$APP/site
ln -sfn "$DESKTOP/content/server/Android" "$SITE/Android"
echo "web: built $(du -sh --apparent-size "$SITE/brivo.wasm" | cut -f1) of wasm, $(du -sh --apparent-size "$SITE/brivo.data" | cut -f1) of preloaded resources"
[ "$MODE" = build ] && exit 0

# --- Serving on loopback as the programme's host serves: published (scripts/publish.sh)
# and served by the repo's nginx config over HTTPS, with a CA made for this run.
serve() {
  SITE=$SITE DESKTOP_BUILD_DIR=$DESKTOP bash scripts/publish.sh "$BUILD_DIR/published" >/dev/null
  local started
  started=$(PORT=$PORT bash deploy/nginx/local.sh start "$BUILD_DIR/published" "$BUILD_DIR/nginx")
  trap 'bash deploy/nginx/local.sh stop "$BUILD_DIR/nginx"' EXIT
  SPKI=$(echo "$started" | sed -n 's/^SPKI //p')
  CA=$(echo "$started" | sed -n 's/^CA //p')
}

if [ "$MODE" = smoke ]; then
  # The browser tests' runner serves the site itself (and installs puppeteer-core).
  SITE=$SITE PORT=$PORT OUT=$BUILD_DIR NODE_DIR=$BUILD_DIR/node DESKTOP_BUILD_DIR=$DESKTOP \
    bash tests/web/run.sh smoke
  exit $?
fi

serve
echo "web: serving the app and the week packs on https://127.0.0.1:$PORT/ with nginx (Ctrl-C stops)"
echo "web: its certificate comes from a CA made for this run ($CA); open it with"
echo "       chromium --user-data-dir=\$(mktemp -d) --ignore-certificate-errors-spki-list=$SPKI https://127.0.0.1:$PORT/"
echo "     and point the desktop app at it with"
echo "       --content-url https://127.0.0.1:$PORT/ --ca-file $CA"
# Waits in the background so that a signal stops nginx at once (the EXIT trap).
sleep infinity &
SLEEPER=$!
trap 'kill $SLEEPER 2>/dev/null; bash deploy/nginx/local.sh stop "$BUILD_DIR/nginx"' EXIT
wait $SLEEPER
