#!/usr/bin/env python3
"""Writes a headless script that plays the whole programme from start-up as a child would:
every week in broadcast order, its pack downloaded, its three games won, and at the end
the congratulations video and the diploma.

  make_playthrough.py --resources DIR [--weeks N] [--screenshots]
  make_playthrough.py --resources DIR --json WEEK

Times are relative ("+d") and each screen is waited for ("wait-scene"), so the script does
not depend on how long a scene takes to come up. --json prints one week's games (WEEK is the
recording number, as in the pack's folder) in the same steps as JSON, for drivers other than
the headless app (the browser tests).
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_script as ms  # noqa: E402

E2R = [0, 1, 4, 34, 18, 3, 33, 38, 7, 10, 43, 42, 46, 31, 5, 41, 21, 17, 19, 39, 13, 14, 11, 2, 8, 47, 51, 22, 52,
       6, 15, 9, 23, 25, 27, 48, 32, 29, 26, 44, 28, 35, 49, 36, 30, 50, 16, 24, 12, 45, 20, 40, 37]
TILES = [(470, 690), (960, 690), (1450, 690), (470, 290), (960, 290), (1450, 290)]
GAME_BUTTONS = {1: (700, 520), 2: (1130, 520), 3: (1560, 520)}
GAME_SCENES = {1: "Memory", 2: "Path", 3: "Shuffle"}
BACK = (110, 980)
NEXT_PAGE = (1810, 490)
DIPLOMA_CLOSE = (1780, 970)


def relative(lines, start):
    """Absolute script lines from a time 'start' turned into relative ones."""
    out, prev = [], start
    for line in lines:
        t, rest = line.split(" ", 1)
        t = float(t)
        out.append(f"+{max(0.0, t - prev):.3f} {rest}")
        prev = t
    return out


def quiz_single(sol, t):
    """Start the question and give the right answer once all options show (no wrong one)."""
    x, y = ms.quiz_option(sol["memory_correct_option"])
    return [f"{t:.3f} tap {ms.QUIZ_START[0]} {ms.QUIZ_START[1]}", f"{t + ms.QUIZ_ALL_SHOWN:.3f} tap {x} {y}"]


def game_lines(sol, g):
    """One game from its card on the week's game selection to the screen that follows it."""
    bx, by = GAME_BUTTONS[g]
    out = [f"+1.0 tap {bx} {by}", f"+0 wait-scene {GAME_SCENES[g]}"]
    if g == 1:
        body = quiz_single(sol, 2.0)
    elif g == 2:
        body, _ = ms.maze(sol, 2.0, "")
    else:
        body, _ = ms.pictures(sol, 0.5, 0, "")
    return out + relative(body, 0.0)


def step(line):
    """A script line as JSON: {"after": seconds, "op": "tap", "args": [...]} (numbers as numbers)."""
    t, op, *args = line.split("#")[0].split()
    return {"after": float(t.lstrip("+")), "op": op,
            "args": [float(a) if a.replace(".", "", 1).lstrip("-").isdigit() else a for a in args]}


def week_json(resources, week):
    with open(os.path.join(resources, "WeekPacks", f"{week:02d}", "solution.json")) as f:
        sol = json.load(f)
    e = E2R.index(week)
    return {"week": week, "emission": e, "page": (e - 1) // 6 + 1, "tile": TILES[(e - 1) % 6],
            "next_page": NEXT_PAGE, "back": BACK,
            "games": [{"game": g, "scene": GAME_SCENES[g], "steps": [step(l) for l in game_lines(sol, g)]}
                      for g in (1, 2, 3)]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--weeks", type=int, default=52, help="play only the first N weeks (broadcast order)")
    ap.add_argument("--screenshots", action="store_true")
    ap.add_argument("--json", type=int, metavar="WEEK", help="one week's games as JSON steps")
    a = ap.parse_args()
    if a.json:
        json.dump(week_json(a.resources, a.json), sys.stdout)
        sys.stdout.write("\n")
        return
    out = ["# the whole programme", "10.5 tap 960 270   # past the intro: play"]
    for e in range(1, a.weeks + 1):
        rec = E2R[e]
        with open(os.path.join(a.resources, "WeekPacks", f"{rec:02d}", "solution.json")) as f:
            sol = json.load(f)
        out.append(f"# emission {e}, recording {rec}")
        out.append("+0 wait-scene WeekSelection")
        x, y = TILES[(e - 1) % 6]
        out.append(f"+1.0 tap {x} {y}")
        out.append("+0 wait-scene GameSelection")
        for g in (1, 2, 3):
            out += game_lines(sol, g)
            last = e == 52 and g == 3
            out.append(f"+0 wait-scene {'WeekSelection' if last else 'GameSelection'}")
        if a.screenshots and e in (1, 26, 52):
            out.append(f"+0.5 screenshot week{e:02d}-done")
        if e < 52:
            out.append(f"+1.0 tap {BACK[0]} {BACK[1]}")
    if a.weeks == 52:
        # The congratulations video, then the diploma; its button wakes 2 s after the video.
        if a.screenshots:
            out.append("+2.0 screenshot congratulations-video")
        out.append("+8.0 screenshot diploma" if a.screenshots else "+8.0 backspace")
        out.append(f"+1.0 tap {DIPLOMA_CLOSE[0]} {DIPLOMA_CLOSE[1]}")
        out.append("+1.0 quit")
    else:
        out.append("+1.0 quit")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
