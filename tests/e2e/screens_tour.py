#!/usr/bin/env python3
"""Start-up to the games and back through the screens, headless, at two screen sizes, and
a child who has done everything but the last game seeing the diploma.
  screens_tour.py BRIVO CONTENT_DIR WORKDIR"""
import difflib
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from tour_check import expect

TOUR = """0.5 screenshot intro
10.0 screenshot home
10.5 tap 960 270
12.0 screenshot weeks
12.5 tap 1810 490      # next page
13.0 screenshot weeks-page2
13.5 tap 960 690       # emission 8: recording 7
14.1 screenshot downloading
16.0 screenshot games
16.5 tap 110 980       # back to the weeks
18.0 screenshot weeks-back
18.5 tap 110 490       # previous page
19.0 quit
"""


def run(brivo, work, name, args, script):
    os.makedirs(os.path.join(work, name), exist_ok=True)
    path = os.path.join(work, name, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    r = subprocess.run([brivo, "--headless", "--script", path, "--data-dir", os.path.join(work, name, "data"),
                        "--cache-dir", os.path.join(work, name, "cache"), "--screenshot-dir",
                        os.path.join(work, name, "shots")] + args, capture_output=True, text=True, timeout=600)
    return r.returncode, r.stderr


GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden", "tour")


def compare_draw_lists(shots):
    """Each screen of the tour drawn as text against its golden: a change to what a screen
    draws, its order or its place fails here with the lines that moved. After a change that
    is meant, BRIVO_UPDATE_GOLDENS=1 writes the goldens anew (review the diff)."""
    update = os.environ.get("BRIVO_UPDATE_GOLDENS") == "1"
    names = sorted(f for f in os.listdir(shots) if f.endswith(".draw.txt"))
    expect(len(names) == 7, f"draw lists {names}")
    for n in names:
        with open(os.path.join(shots, n)) as f:
            got = f.read()
        golden = os.path.join(GOLDEN, n)
        if update:
            os.makedirs(GOLDEN, exist_ok=True)
            with open(golden, "w") as f:
                f.write(got)
            continue
        expect(os.path.exists(golden), f"no golden {golden} (BRIVO_UPDATE_GOLDENS=1 writes it)")
        with open(golden) as f:
            want = f.read()
        if got != want:
            diff = difflib.unified_diff(want.splitlines(), got.splitlines(), "golden/" + n, "drawn/" + n, lineterm="")
            print("\n".join(list(diff)[:60]))
            expect(False, f"{n} differs from its golden (BRIVO_UPDATE_GOLDENS=1 writes it anew)")


def main():
    brivo, content, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    for w, h in ((1920, 1080), (1024, 768)):
        name = f"tour-{w}x{h}"
        extra = ["--draw-lists"] if w == 1920 else []
        rc, log = run(brivo, work, name, ["--screen-width", str(w), "--screen-height", str(h)] + extra, TOUR)
        expect(rc == 0, f"{name}: exit {rc}", log)
        order = [l.split(":", 1)[1] for l in log.splitlines() if l.startswith("Finished loading scene:")]
        expect(order == ["HomeScreen", "WeekSelection", "GameSelection", "WeekSelection"], f"{name}: scenes {order}", log)
        expect("WeekSelectionScript initilizing with parameter:sound" in log, "the week prompt", log)
        expect("Week:7" in log and "Download finished Sucessefully" in log, "week 7 fetched", log)
        expect("_base_week:0" in log, "first page", log)
        shots = sorted(f for f in os.listdir(os.path.join(work, name, "shots")) if f.endswith(".png"))
        expect(len(shots) == 7, f"{name}: screenshots {shots}")
    compare_draw_lists(os.path.join(work, "tour-1920x1080", "shots"))

    # A server that refuses: the error box, no game selection, and a second touch tries again.
    refused = "10.5 tap 960 270\n12.0 tap 470 690\n15.0 screenshot error\n15.5 tap 960 390\n16.0 tap 470 690\n19 quit\n"
    rc, log = run(brivo, work, "refused", ["--content-url", "http://127.0.0.1:1/"], refused)
    expect(rc == 0, f"refused: exit {rc}", log)
    expect(log.count("LoadBrivoBundle Week:1") == 2, "two tries", log)
    expect("Download finished Sucessefully" not in log and "Finished loading scene:GameSelection" not in log,
           "stays on the week selection", log)

    # Fast intro: the intro layer goes in the frame of the state, the intro sound still plays.
    rc, log = run(brivo, work, "fast", ["--fast", "--until-time", "2"], "1.0 screenshot fast\n")
    expect(rc == 0 and "HomeScreen Initialize" in log, "fast start", log)

    # Everything done but one game, and the programme not yet completed.
    name = "diploma"
    os.makedirs(os.path.join(work, name, "data"), exist_ok=True)
    weeks = "".join(
        f"    <WeekGames>\n      <Week>{e}</Week>\n      <GamesCompleted>\n"
        + "".join(f"        <boolean>{'false' if (e, g) == (8, 2) else 'true'}</boolean>\n" for g in (1, 2, 3))
        + "      </GamesCompleted>\n    </WeekGames>\n" for e in range(1, 53))
    with open(os.path.join(work, name, "data", "completed.xml"), "w", encoding="utf-8-sig") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<CompletedGamesData xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n  <AppCompleted>false</AppCompleted>\n  <Weeks>\n'
                + weeks + "  </Weeks>\n</CompletedGamesData>")
    here = os.path.dirname(os.path.abspath(__file__))
    maze = subprocess.run([sys.executable, os.path.join(here, "..", "..", "tools", "playthrough", "make_script.py"),
                           "--resources", os.path.join(content, "resources"), "--week", "7", "--game", "2"],
                          check=True, capture_output=True, text=True).stdout
    maze = maze.replace("quit", "screenshot diploma-video").rstrip() + "\n20 screenshot diploma\n21 quit\n"
    rc, log = run(brivo, work, name, ["--scene", "Path", "--week", "7"], maze)
    expect(rc == 0, f"diploma run: exit {rc}", log)
    expect("WeekSelectionScript initilizing with parameter:congratulations" in log, "the diploma", log)
    root = ET.parse(os.path.join(work, name, "data", "completed.xml")).getroot()
    expect(root.find("AppCompleted").text == "true", "AppCompleted saved")
    print("tour, fast start and diploma: ok")


if __name__ == "__main__":
    main()
