#!/usr/bin/env bash
# Browser figures of the app in headless Chromium, against the empty SDL program built the
# same way: download size, first drawn frame (cold, warm), frame time per screen, tab memory.
#   bash bench/web/run.sh [RUNS]     (after bash scripts/web.sh --build-only)
#   WEB_APP_DIR  the browser build (default build/web/app); PORT (default 8090; PORT+1 too)
#   BRIVO_BENCH_RATES (default 1,4,6), BRIVO_BENCH_TOURS: CPU throttle rates, tours per rate
set -euo pipefail
cd "$(dirname "$0")/../.."
APP=${WEB_APP_DIR:-build/web/app}
PORT=${PORT:-8090}
NODE_DIR=${NODE_DIR:-${BRIVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brivo}/node}
[ -f "$APP/site/brivo.wasm" ] || { echo "web bench: no browser build in $APP (bash scripts/web.sh --build-only)" >&2; exit 1; }
export NODE_PATH=/usr/share/nodejs
cmake --build "$APP" --target empty_sdl >"$APP/empty_sdl.build.log" 2>&1 || { tail -20 "$APP/empty_sdl.build.log"; exit 1; }
[ -d "$NODE_DIR/node_modules/puppeteer-core" ] || { echo "web bench: no puppeteer-core in $NODE_DIR (bash scripts/web.sh --deps-only)" >&2; exit 1; }
export NODE_PATH=$(cd "$NODE_DIR" && pwd)/node_modules
python3 tests/web/lib/serve.py "$APP/site" "$PORT" & P1=$!
python3 tests/web/lib/serve.py "$APP/bench-empty" "$((PORT + 1))" & P2=$!
trap 'kill $P1 $P2 2>/dev/null || true' EXIT
sleep 0.5
OUT=$APP/bench
node bench/web/web_bench.cjs "http://127.0.0.1:$PORT/" "http://127.0.0.1:$((PORT + 1))/" "$APP/site" "$APP/bench-empty" "$OUT" "${1:-3}"
echo "web bench: table in $OUT/report.md"
