#!/usr/bin/env python3
"""Writes headless scripts that play the generated weeks as a child would.

  make_script.py --resources DIR --week 7 --game 2 [--start 3.0] [--wrong 1] [--jitter 1.0 --seed 1]

prints a script for one game of one week, its times counted from --start (the virtual time
at which the game's scene is up). The answers come from the week's solution.json, written by
the content generator next to the week's records.
"""
import argparse
import json
import math
import os
import random
import sys

# Layout of the scenes (design space, origin bottom-left).
def cell(x, y):
    return 240.5 + 48 * x, 668.5 - 48 * y

def shuffle_slot(i):  # 1-based slot
    col, row = (i - 1) % 4, (i - 1) // 4
    return 380 + col * 330, 780 - row * 290

def quiz_option(i):  # 1-based option
    return 1550, 880 - i * 185

QUIZ_START = (620, 560)
# Seconds from the start control to the last option on screen (it shows 8.4 s in), with room.
QUIZ_ALL_SHOWN = 9.0


def fmt(t):
    return f"{t:.3f}"


def jittered(path, jitter, seed):
    """A shaky finger along the path: three touches per cell, each off its aim by up to
    `jitter` cells in any direction."""
    rng = random.Random(seed)
    pts = []
    for i, (ax, ay) in enumerate(path):
        bx, by = path[i + 1] if i + 1 < len(path) else (ax, ay)
        for k in range(3):
            t = k / 3
            r, a = jitter * math.sqrt(rng.random()), 2 * math.pi * rng.random()
            u, v = ax + (bx - ax) * t + r * math.cos(a), ay + (by - ay) * t + r * math.sin(a)
            pts.append((round(240.5 + 48 * u, 1), round(668.5 - 48 * v, 1)))
    return pts


def maze(sol, t, shots, jitter=0.0, seed=1):
    out = []
    path = sol["path"]
    if jitter > 0:
        pts = jittered(path, jitter, seed)
        out.append(f"{fmt(t)} down {pts[0][0]} {pts[0][1]}")
        t += 0.1
        half = len(pts) // 2
        for part, shot in ((pts[1:half], "-half"), (pts[half:], "-traced")):
            out.append(f"{fmt(t)} drag " + " ".join(f"{x} {y}" for x, y in part))
            t += len(part) / 60.0 + 0.1
            if shots:
                out.append(f"{fmt(t)} screenshot {shots}{shot}")
        out.append(f"{fmt(t + 0.1)} up")
        return out, t + 7.0
    sx, sy = path[0]
    if (sx, sy) == (0, 0):
        # Right after a load (0, 0) counts as visited: enter another cell first.
        out.append(f"{fmt(t)} down {cell(1, 0)[0]} {cell(1, 0)[1]}")
        t += 0.1
        out.append(f"{fmt(t)} move {cell(0, 0)[0]} {cell(0, 0)[1]}")
    else:
        x, y = cell(sx, sy)
        out.append(f"{fmt(t)} down {x} {y}")
    t += 0.1
    pts = " ".join(f"{cell(x, y)[0]} {cell(x, y)[1]}" for x, y in path[1:])
    out.append(f"{fmt(t)} drag {pts}")
    t += len(path) / 60.0 + 0.2
    if shots:
        out.append(f"{fmt(t)} screenshot {shots}-traced")
    out.append(f"{fmt(t + 0.1)} up")
    return out, t + 7.0  # the end comes 6.2 s after the exit


def quiz(sol, t, wrong, shots):
    out = [f"{fmt(t)} tap {QUIZ_START[0]} {QUIZ_START[1]}"]
    right = sol["memory_correct_option"]
    t += QUIZ_ALL_SHOWN
    for w in range(wrong):
        opt = [o for o in (1, 2, 3, 4) if o != right][w]
        x, y = quiz_option(opt)
        out.append(f"{fmt(t)} tap {x} {y}")
        if shots:
            out.append(f"{fmt(t + 0.5)} screenshot {shots}-wrong")
        t += 4.0
    # Touches while a clip changes are lost: try again every half second.
    x, y = quiz_option(right)
    for k in range(24):
        out.append(f"{fmt(t + 0.5 * k)} tap {x} {y}")
    return out, t + 24 * 0.5 + 6.0


def pictures(sol, t, wrong, shots):
    out = []
    t += 1.6
    correct = sol["shuffle_correct_slots"]
    wrongs = [i for i in range(1, 13) if i not in correct][:wrong]
    for i in wrongs + correct:
        x, y = shuffle_slot(i)
        out.append(f"{fmt(t)} tap {x} {y}")
        t += 0.3
    if shots:
        out.append(f"{fmt(t)} screenshot {shots}-picked")
    return out, t + 8.5  # 7.7 s after the fourth right pick


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--week", type=int, required=True)
    ap.add_argument("--game", type=int, choices=(1, 2, 3), required=True)
    ap.add_argument("--start", type=float, default=3.0)
    ap.add_argument("--wrong", type=int, default=0, help="wrong answers first")
    ap.add_argument("--screenshots", default="", help="name prefix of screenshots to take")
    ap.add_argument("--jitter", type=float, default=0.0, help="maze: a shaky finger, up to this many cells off")
    ap.add_argument("--seed", type=int, default=1, help="maze: the shaky finger's seed")
    a = ap.parse_args()
    with open(os.path.join(a.resources, "WeekPacks", f"{a.week:02d}", "solution.json")) as f:
        sol = json.load(f)
    lines = [f"# week {a.week}, game {a.game}"]
    if a.screenshots:
        lines.append(f"{fmt(a.start - 0.5)} screenshot {a.screenshots}-before")
    if a.game == 2:
        body, end = maze(sol, a.start, a.screenshots, a.jitter, a.seed)
    elif a.game == 1:
        body, end = quiz(sol, a.start, a.wrong, a.screenshots)
    else:
        body, end = pictures(sol, a.start, a.wrong, a.screenshots)
    lines += body
    if a.screenshots:
        lines.append(f"{fmt(end)} screenshot {a.screenshots}-after")
    lines.append(f"{fmt(end + 0.5)} quit")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
