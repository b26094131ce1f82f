#!/usr/bin/env bash
# Every benchmark and the whole-process measurements of brivo, as one markdown table.
#   bench/run_all.sh [BUILD_DIR]      (default: build/bench under the source tree)
# A missing build folder is configured as a Release build without tests; the build is then
# brought up to date (the app, the content and packs, every benchmark). The table goes to
# stdout and to BUILD_DIR/bench/results/report.md, progress to stderr.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(dirname "$here")
build=${1:-$src/build/bench}

if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  generator=()
  command -v ninja > /dev/null && generator=(-G Ninja)
  cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRIVO_TESTS=OFF >&2 || {
    echo "run_all: cmake could not configure $build" >&2
    exit 1
  }
fi
# Keep going past a broken target: what did build is still worth reporting.
keep_going=()
[ -f "$build/build.ninja" ] && keep_going=(-- -k 0)
[ -f "$build/Makefile" ] && keep_going=(-- -k)
if ! cmake --build "$build" "${keep_going[@]}" >&2; then
  echo "run_all: the build had errors; reporting what was built" >&2
fi
exec python3 "$here/run_all.py" "$build"
