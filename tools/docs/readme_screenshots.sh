#!/usr/bin/env bash
# Plays week 7 headless and writes the README's screenshots, scaled down, to
# docs/screenshots/: the quiz after a wrong answer (faded buttons, a cross), the maze's
# wrong exit (a cross), captions under the question clip.
#   tools/docs/readme_screenshots.sh [BUILD_DIR]   (default build/test, built with content)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build/test}
APP=$BUILD/src/app/brivo
RES=$BUILD/content/resources
OUT=docs/screenshots
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$WORK/shots" "$WORK/data" "$WORK/captions"
run() {  # scene script data-dir
  "$APP" --headless --scene "$1" --week 7 --data-dir "$3" --cache-dir "$WORK/cache" \
    --script "$2" --screenshot-dir "$WORK/shots" >"$WORK/log.txt" 2>&1 ||
    { tail -20 "$WORK/log.txt"; exit 1; }
}

python3 tools/playthrough/make_script.py --resources "$RES" --week 7 --game 1 --wrong 1 >"$WORK/quiz.txt"
# The shot half a second after the wrong answer, while the buttons are faded.
python3 - "$WORK/quiz.txt" <<'PY'
import sys
p = sys.argv[1]
lines = open(p).read().splitlines()
tap = [l for l in lines if " tap " in l][1]
t = float(tap.split()[0])
lines.insert(lines.index(tap) + 1, f"{t + 0.5:.3f} screenshot quiz-wrong-answer")
open(p, "w").write("\n".join(lines) + "\n")
PY
run Memory "$WORK/quiz.txt" "$WORK/data"

python3 - "$RES/WeekPacks/07/solution.json" >"$WORK/maze.txt" <<'PY'
import json, sys
sol = json.load(open(sys.argv[1]))
cell = lambda x, y: (240.5 + 48 * x, 668.5 - 48 * y)
route = sol["path_wrong_routes"][0]
print(f"3.000 down {cell(*route[0])[0]} {cell(*route[0])[1]}")
print("3.100 drag " + " ".join(f"{cell(x, y)[0]} {cell(x, y)[1]}" for x, y in route[1:]))
t = 3.1 + len(route) / 60 + 0.2
print(f"{t:.3f} up")
print(f"{t + 1.5:.3f} screenshot maze-wrong-exit")
print(f"{t + 2:.3f} quit")
PY
run Path "$WORK/maze.txt" "$WORK/data"

printf '<?xml version="1.0" encoding="utf-8"?>\n<CaptionSettingsData>\n  <CaptionsOn>true</CaptionsOn>\n</CaptionSettingsData>\n' \
  >"$WORK/captions/captions.xml"
printf '3.0 tap 620 560\n4.2 screenshot quiz-captions\n4.5 quit\n' >"$WORK/captions.txt"
run Memory "$WORK/captions.txt" "$WORK/captions"

for shot in quiz-wrong-answer maze-wrong-exit quiz-captions; do
  # 256 colours keep the committed pictures small.
  ffmpeg -loglevel error -y -i "$WORK/shots/$shot.png" \
    -vf "scale=640:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=128[p];[b][p]paletteuse" "$OUT/$shot.png"
  echo "$OUT/$shot.png"
done
