#!/usr/bin/env bash
# Builds everything (the sample content included) and runs every test.
#   BUILD_DIR   build folder (default build/test)
#   BRIVO_WERROR=ON   warnings are errors (CI)
#   CMAKE_ARGS  extra configure arguments (e.g. -DBRIVO_SANITIZE=ON)
#   JOBS        build and test jobs (default: every core)
#   BRIVO_WEB_TESTS=0  no browser tests (they run after ctest when Chromium is on PATH and
#               the build made the sample content: the app built for the browser from this
#               build's content and key, then tests/web/run.sh; WEB_TEST_PORT, default 8090)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build/test}
mkdir -p "$BUILD_DIR"
JOBS=${JOBS:-$(nproc)}
echo "test: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} \
  -DBRIVO_WERROR=${BRIVO_WERROR:-OFF} ${CMAKE_ARGS:-} >"$BUILD_DIR.configure.log" 2>&1 ||
  { cat "$BUILD_DIR.configure.log"; exit 1; }
echo "test: building with $JOBS jobs"
cmake --build "$BUILD_DIR" -j "$JOBS"
echo "test: running the tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" ${CTEST_ARGS:-}

if [ "${BRIVO_WEB_TESTS:-1}" != 0 ] && { [ -n "${BRIVO_CHROMIUM:-}" ] || command -v chromium >/dev/null; } &&
   [ -d "$BUILD_DIR/content/server/Android" ] && [ -f "$BUILD_DIR/pack-keys/dev.public" ]; then
  echo "test: the browser build from $BUILD_DIR's content, then the browser tests"
  t0=$(date +%s)
  desktop=$BUILD_DIR
  DESKTOP_BUILD_DIR=$desktop DESKTOP_BUILD_REUSE=1 BUILD_DIR=build/web JOBS=$JOBS bash scripts/web.sh --build-only
  echo "test: browser build ready ($(( $(date +%s) - t0 )) s)"
  SITE=build/web/app/site OUT=build/web/tests DESKTOP_BUILD_DIR=$desktop PORT=${WEB_TEST_PORT:-8090} \
    bash tests/web/run.sh
  echo "test: browser tests done ($(( $(date +%s) - t0 )) s with the build)"
elif [ "${BRIVO_WEB_TESTS:-1}" != 0 ]; then
  echo "test: no browser tests (they need chromium on PATH and a build with the sample content)"
fi
