#!/usr/bin/env bash
# Builds the game and its sample content, then starts it. Arguments go to the game
# (for example --fullscreen, --setup-mode, --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build/release}
mkdir -p "$BUILD_DIR"
echo "run: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVO_TESTS=OFF -DBRIVO_BENCH=OFF \
  >"$BUILD_DIR.configure.log" 2>&1 || { cat "$BUILD_DIR.configure.log"; exit 1; }
echo "run: building the game and the sample content (the first time takes a few minutes)"
cmake --build "$BUILD_DIR" -j "$(nproc)"
echo "run: starting the game"
exec "$BUILD_DIR/src/app/brivo" "$@"
