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
# The libraries the app needs are built from Debian's own source packages with emcmake,
# once per machine, into a cache outside the clone (scripts/web_deps.sh says where).
set -euo pipefail
shopt -s inherit_errexit
# A step that fails says which: some fail without a word of their own.
trap 'echo "web: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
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
export NODE_PATH=/usr/share/nodejs

# --- Debian packages: the toolchain, the browser for the smoke test, header-only libraries
PACKAGES=(emscripten node-acorn dpkg-dev autoconf automake libtool cmake ninja-build pkg-config python3
          nlohmann-json3-dev chromium
          # publishing and serving the site as its host does (scripts/publish.sh, deploy/nginx)
          nginx libnginx-mod-http-brotli-static brotli openssl
          # the browser's smaller copy of the pictures (scripts/web_resources.sh)
          pngquant)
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

# --- The libraries, built from Debian's sources once per machine (scripts/web_deps.sh)
DEPS=$(JOBS=$JOBS bash scripts/web_deps.sh)
if [ "$MODE" = deps ]; then
  # What the browser tests drive Chromium with, once per machine beside the libraries.
  NODE_DIR=${NODE_DIR:-${BRIVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brivo}/node}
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
# The built-in resources as the browser downloads them (the desktop's stay as they are): what
# the desktop app reads on its way to the home screen and a while on it comes with the page,
# the rest after the first frame (scripts/first_screens.sh).
mkdir -p "$BUILD_DIR"
bash scripts/first_screens.sh "$DESKTOP" >"$BUILD_DIR/first-screens.txt"
bash scripts/web_resources.sh "$DESKTOP/content/resources" "$BUILD_DIR/resources" "$BUILD_DIR/first-screens.txt"
echo "web: building the app for the browser in $APP (log: $APP.build.log)"
emcmake cmake -S . -B "$APP" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVO_WEB=ON \
  -DBRIVO_WEB_DEPS="$DEPS" -DBRIVO_WEB_RESOURCES="$BUILD_DIR/resources" \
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
  SITE=$SITE PORT=$PORT OUT=$BUILD_DIR DESKTOP_BUILD_DIR=$DESKTOP bash tests/web/run.sh smoke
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
