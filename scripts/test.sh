#!/usr/bin/env bash
# Builds everything (the sample content included) and runs every test.
#   BUILD_DIR   build folder (default build/test)
#   BRIVO_WERROR=ON   warnings are errors (CI)
#   CMAKE_ARGS  extra configure arguments (e.g. -DBRIVO_SANITIZE=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build/test}
mkdir -p "$BUILD_DIR"
JOBS=$(nproc)
echo "test: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} \
  -DBRIVO_WERROR=${BRIVO_WERROR:-OFF} ${CMAKE_ARGS:-} >"$BUILD_DIR.configure.log" 2>&1 ||
  { cat "$BUILD_DIR.configure.log"; exit 1; }
echo "test: building with $JOBS jobs"
cmake --build "$BUILD_DIR" -j "$JOBS"
echo "test: running the tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" ${CTEST_ARGS:-}
