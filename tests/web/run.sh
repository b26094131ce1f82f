#!/usr/bin/env bash
# Runs the browser tests: publishes the built site with the week packs (scripts/publish.sh),
# serves it with the repo's nginx config over HTTPS on loopback (deploy/nginx/local.sh, a
# CA made for the run that only the tests' Chromium trusts) and runs every
# tests/web/*.test.cjs (or the ones named) in headless Chromium.
#   bash tests/web/run.sh [NAME...]      e.g. bash tests/web/run.sh week7
#   SITE       the built site (default build/web/app/site, made by scripts/web.sh --build-only)
#   PORT       loopback port of the server (default 8090)
#   OUT        screenshots and page logs (default build/web/tests; the published site and
#              nginx's run folder, logs included, in OUT/published and OUT/nginx)
#   DESKTOP_BUILD_DIR  the desktop build whose app and content the tests compare with
#                      (default build/release, the one scripts/web.sh makes)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
SITE=${SITE:-build/web/app/site}
PORT=${PORT:-8090}
OUT=${OUT:-build/web/tests}
# puppeteer-core, once per machine (scripts/web.sh --deps-only puts it there)
NODE_DIR=${NODE_DIR:-${BRIVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brivo}/node}
DESKTOP_BUILD_DIR=${DESKTOP_BUILD_DIR:-build/release}
[ -f "$SITE/brivo.wasm" ] || { echo "web tests: no site in $SITE (bash scripts/web.sh --build-only)" >&2; exit 1; }
[ -e "$SITE/Android" ] || { echo "web tests: no week packs at $SITE/Android" >&2; exit 1; }
if [ ! -d "$NODE_DIR/node_modules/puppeteer-core" ]; then
  echo "web tests: installing puppeteer-core from npm into $NODE_DIR"
  mkdir -p "$NODE_DIR"
  (cd "$NODE_DIR" && npm install --silent --no-audit --no-fund puppeteer-core >/dev/null)
fi
export NODE_PATH=$(cd "$NODE_DIR" && pwd)/node_modules
# The desktop app and its content, for the tests that compare with a desktop run.
if [ -x "$DESKTOP_BUILD_DIR/src/app/brivo" ] && [ -d "$DESKTOP_BUILD_DIR/content/resources" ]; then
  export BRIVO_DESKTOP_APP=$(cd "$DESKTOP_BUILD_DIR" && pwd)/src/app/brivo
  export BRIVO_CONTENT_DIR=$(cd "$DESKTOP_BUILD_DIR" && pwd)/content
fi

if [ $# -gt 0 ]; then
  tests=(); for n in "$@"; do tests+=("tests/web/${n%.test.cjs}.test.cjs"); done
else
  tests=(tests/web/*.test.cjs)
fi

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
# What the programme's host would hold, served as it would serve it.
rm -rf "$OUT/published"
SITE=$SITE DESKTOP_BUILD_DIR=$DESKTOP_BUILD_DIR bash scripts/publish.sh "$OUT/published" >/dev/null
started=$(PORT=$PORT bash deploy/nginx/local.sh start "$OUT/published" "$OUT/nginx")
trap 'bash deploy/nginx/local.sh stop "$OUT/nginx"' EXIT
export BRIVO_WEB_SPKI=$(echo "$started" | sed -n 's/^SPKI //p')
echo "web tests: nginx on https://127.0.0.1:$PORT/ (logs: $OUT/nginx)"
failed=()
results=()
for t in "${tests[@]}"; do
  name=$(basename "$t" .test.cjs)
  [ -f "$t" ] || { results+=("FAIL  $name (no such test)"); failed+=("$name"); continue; }
  echo "web tests: $name"
  t0=$(date +%s)
  # Each test its own folder: a fresh browser profile and its screenshots.
  if node "$t" "https://127.0.0.1:$PORT/" "$OUT/$name" 2>&1 | tee "$OUT/$name.log"; then
    results+=("pass  $name ($(( $(date +%s) - t0 )) s)")
  else
    results+=("FAIL  $name ($(( $(date +%s) - t0 )) s, log: $OUT/$name.log)")
    failed+=("$name")
  fi
  grep -q "SKIPPED" "$OUT/$name.log" && results[-1]+="  [with skipped steps: see its log]"
done
echo "web tests: results"
printf '  %s\n' "${results[@]}"
[ ${#failed[@]} -eq 0 ] || { echo "web tests: ${#failed[@]} failed: ${failed[*]}"; exit 1; }
echo "web tests: all ${#tests[@]} passed"
