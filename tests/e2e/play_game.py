#!/usr/bin/env python3
"""Plays one game of a generated week through the app, headless, and checks that the
progress file marks it.  play_game.py BRIVO RESOURCES WORKDIR WEEK GAME [WRONG]
WRONG "quick" (quiz only): start at once and touch the right answer as soon as it shows,
before the quiz has placed all its clips."""
import runpy
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

R2E = [0, 1, 23, 5, 2, 14, 29, 8, 24, 31, 9, 22, 48, 20, 21, 30, 46, 17, 4, 18, 50, 16, 27, 32, 47, 33, 38,
       34, 40, 37, 44, 13, 36, 6, 3, 41, 43, 52, 7, 19, 51, 15, 11, 10, 39, 49, 12, 25, 35, 42, 45, 26, 28]
SCENES = {1: "Memory", 2: "Path", 3: "Shuffle"}


def quick_quiz_script(maker, resources, week):
    # The script maker knows where the answers sit on the screen.
    maker_globals = runpy.run_path(maker)
    quiz_option = maker_globals["quiz_option"]
    folder = os.path.join(resources, "WeekPacks", f"{week:02d}")
    with open(os.path.join(folder, "solution.json")) as f:
        right = json.load(f)["memory_correct_option"]
    record = ET.parse(os.path.join(folder, "Memory", f"memory_{week:02d}.xml")).getroot()
    shown = max(float(e.text) for e in record.iter("DisplayTime"))
    x, y = quiz_option(right)
    sx, sy = maker_globals["QUIZ_START"]
    return "\n".join([
        "+0 wait-scene Memory",
        f"+0.2 tap {sx} {sy}",
        f"+{shown + 0.1:.3f} tap {x} {y}",
        "+0.5 screenshot quick-answer",
        "+12 screenshot quick-after",
        "+0.5 quit",
    ]) + "\n"


def main():
    brivo, resources, work, week, game = sys.argv[1:6]
    wrong = sys.argv[6] if len(sys.argv) > 6 else "0"
    week, game = int(week), int(game)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    here = os.path.dirname(os.path.abspath(__file__))
    maker = os.path.join(here, "..", "..", "tools", "playthrough", "make_script.py")
    if wrong == "quick":
        script = quick_quiz_script(maker, resources, week)
    else:
        script = subprocess.run([sys.executable, maker, "--resources", resources, "--week", str(week),
                                 "--game", str(game), "--wrong", wrong, "--screenshots", f"w{week:02d}g{game}"],
                                check=True, capture_output=True, text=True).stdout
    with open(os.path.join(work, "script.txt"), "w") as f:
        f.write(script)
    run = subprocess.run([brivo, "--headless", "--scene", SCENES[game], "--week", str(week),
                          "--script", os.path.join(work, "script.txt"), "--data-dir", os.path.join(work, "data"),
                          "--cache-dir", os.path.join(work, "cache"), "--screenshot-dir", os.path.join(work, "shots")],
                         capture_output=True, text=True, timeout=600)
    log = run.stderr
    if run.returncode != 0:
        print(log[-4000:])
        print(f"brivo exited with {run.returncode}")
        return 1
    root = ET.parse(os.path.join(work, "data", "completed.xml")).getroot()
    weeks = root.find("Weeks").findall("WeekGames")
    flags = [b.text for b in weeks[R2E[week] - 1].find("GamesCompleted").findall("boolean")]
    marked = sum(1 for w in weeks for b in w.find("GamesCompleted").findall("boolean") if b.text == "true")
    if flags[game - 1] != "true" or marked != 1:
        print(log[-4000:])
        print(f"week {week} game {game}: flags {flags}, {marked} marked in all")
        return 1
    if f"Terminating game. week:{week}  game:{game}  complete:True" not in log:
        print("no game end in the log")
        return 1
    print(f"week {week} game {game}: marked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
