#!/usr/bin/env bash
# The built-in resources the first screens read, one a line relative to the resources folder:
# the desktop app run headless to the home screen, its intro played in full, each of its
# buttons that stay on it touched, and a while left alone (the idle hand, the prompt again).
# The browser build downloads those with the page and the others after its first frame.
#   bash scripts/first_screens.sh DESKTOP_BUILD_DIR >LIST
set -euo pipefail
DESKTOP=$(cd "${1:?usage: bash scripts/first_screens.sh DESKTOP_BUILD_DIR}" && pwd)
APP=$DESKTOP/src/app/brivo
RES=$DESKTOP/content/resources
[ -x "$APP" ] && [ -d "$RES" ] || { echo "first screens: no app or resources in $DESKTOP" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Design coordinates of home's buttons: captions, sound, the speaker; then nothing at all.
cat >"$work/script.txt" <<'SCRIPT'
12 tap 1600 950
14 tap 1600 950
16 tap 1790 950
18 tap 1410 950
20 tap 1790 950
22 tap 1410 950
24 tap 100 540
60 quit
SCRIPT
"$APP" --headless --log-debug --data-dir "$work/data" --cache-dir "$work/cache" --script "$work/script.txt" \
  >"$work/log.txt" 2>&1 || { tail -20 "$work/log.txt" >&2; exit 1; }
# A touch that left home would make the list another screen's too.
if grep -q "Scene loaded: [^H]" "$work/log.txt"; then
  echo "first screens: the run left the home screen" >&2
  exit 1
fi
sed -n "s|^DEBUG: Resource read: $RES/||p" "$work/log.txt" | sort -u
