#!/usr/bin/env bash
# Builds everything (the sample content included) and runs every test: ctest, then the
# browser tests (the app built for the browser from this build's content and key, driven in
# headless Chromium). Installs what both need, the browser's tools and libraries included.
#   BUILD_DIR   build folder (default build/test); the browser build goes into BUILD_DIR/web
#   BRIVO_WERROR=ON   warnings are errors (CI)
#   CMAKE_ARGS  extra configure arguments (e.g. -DBRIVO_SANITIZE=ON)
#   JOBS        build and test jobs (default: every core)
#   BRIVO_WEB_TESTS=0  no browser tests (and nothing installed or built for them)
#   WEB_TEST_PORT      loopback port of the browser tests' server (default: a free one)
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_TESTS=${BRIVO_WEB_TESTS:-1}
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build/test}
mkdir -p "$BUILD_DIR"
JOBS=${JOBS:-$(nproc)}

# The browser's tools and libraries come beside the desktop build: the libraries' long
# serial configure scripts then share the machine with the compiler. Cached per machine,
# so usually this is a look-up.
if [ "$WEB_TESTS" != 0 ]; then
  echo "test: the browser's tools and libraries, beside the build (log: $BUILD_DIR.web-deps.log)"
  JOBS=$JOBS bash scripts/web.sh --deps-only >"$BUILD_DIR.web-deps.log" 2>&1 &
  web_deps=$!
fi

echo "test: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} \
  -DBRIVO_WERROR=${BRIVO_WERROR:-OFF} ${CMAKE_ARGS:-} >"$BUILD_DIR.configure.log" 2>&1 ||
  { cat "$BUILD_DIR.configure.log"; exit 1; }
echo "test: building with $JOBS jobs"
cmake --build "$BUILD_DIR" -j "$JOBS"
echo "test: running the tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" ${CTEST_ARGS:-}

[ "$WEB_TESTS" != 0 ] || exit 0
t0=$(date +%s)
if ! wait "$web_deps"; then
  # Once more in the foreground: what was installed or built is kept, so this is quick, and
  # a step that failed only beside the build (seen once, with nothing logged) gets its chance.
  tail -40 "$BUILD_DIR.web-deps.log"
  echo "test: the browser's tools and libraries failed beside the build; once more on their own"
  if ! JOBS=$JOBS bash scripts/web.sh --deps-only >>"$BUILD_DIR.web-deps.log" 2>&1; then
    tail -40 "$BUILD_DIR.web-deps.log"
    echo "test: the browser's tools or libraries could not be installed (BRIVO_WEB_TESTS=0 skips the browser tests)" >&2
    exit 1
  fi
fi
grep -E "^web( deps)?: (reused|built|installing)" "$BUILD_DIR.web-deps.log" | sed 's/^/test: /' || true
if [ ! -d "$BUILD_DIR/content/server/Android" ] || [ ! -f "$BUILD_DIR/pack-keys/dev.public" ]; then
  echo "test: the browser tests need this build's own sample content and packs, and $BUILD_DIR has none" \
       "(BRIVO_CONTENT=OFF or BRIVO_CONTENT_FROM); BRIVO_WEB_TESTS=0 skips them" >&2
  exit 1
fi
echo "test: the browser build from $BUILD_DIR's content, then the browser tests"
DESKTOP_BUILD_DIR=$BUILD_DIR DESKTOP_BUILD_REUSE=1 BUILD_DIR=$BUILD_DIR/web JOBS=$JOBS bash scripts/web.sh --build-only
echo "test: browser build ready ($(( $(date +%s) - t0 )) s)"
port=${WEB_TEST_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
SITE=$BUILD_DIR/web/app/site OUT=$BUILD_DIR/web/tests DESKTOP_BUILD_DIR=$BUILD_DIR PORT=$port \
  bash tests/web/run.sh
echo "test: browser tests done ($(( $(date +%s) - t0 )) s with the build)"
