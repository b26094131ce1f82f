#!/usr/bin/env python3
"""The grown-ups' corner, headless: a child's touch refused by the parent gate, a grown-up
let through, a trip download with its progress and a cancel, the weeks on the device with
their sizes and a removal, author mode with its badge, and a second child with its own stars.
  corner_tour.py BRIVO GOLDEN_PROGRESS WORKDIR"""
import os
import re
import shutil
import subprocess
import sys

from gate_play import gate_touches, resolve
from tour_check import expect


def main():
    brivo, golden, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    # The first child has earned the three stars of week 1 and one of week 2.
    text = open(golden).read()
    for _ in range(4):
        text = text.replace("<boolean>false</boolean>", "<boolean>true</boolean>", 1)
    open(os.path.join(data, "completed.xml"), "w").write(text)
    first_child = text

    script = """1.0 screenshot home-one-child
1.2 tap 1790 130                 # the programme page
2.0 tap 1610 960                 # the padlock: the gate
2.5 screenshot gate-child
{wrong}
+0.3 screenshot gate-refused     # a child's guess, refused
+0.6 tap 1610 960
+0.4 screenshot gate-grown-up
{gate}
+0 wait-scene ParentCorner
+0.5 screenshot corner-empty
+0.2 tap 1750 160                # download all
+2.4 screenshot download-all-progress
+1.2 tap 1750 160                # cancel
+1.5 screenshot download-cancelled
+0.3 tap 194 741                 # remove the first week shown: it asks, naming it
+0.5 screenshot week-remove-asks
+0.2 tap 1220 430                # yes
+0.5 screenshot week-removed-undo-offered
+10.5 screenshot week-removed
+0.3 tap 1010 990                # author mode: it asks first
+0.5 screenshot author-mode-asks
+0.2 tap 1220 260                # switch it on
+0.3 tap 234 60                  # add a second child
+0.3 tap 234 60                  # choose it: its own, empty stars
+0.3 tap 300 170                 # its name, optional
+0.1 type Rita
+0.2 tap 1500 855                # the keyboard lets go
+0.5 screenshot second-child
+0.3 tap 110 60                  # back to the first child
+0.5 screenshot first-child-again
+0.3 tap 110 990                 # back to the programme page
+0 wait-scene ProgramScreen
+0.5 tap 130 960                 # home
+0 wait-scene HomeScreen
+1.0 screenshot home-two-children-badge
+0.3 tap 378 1016                # its end button: off at once, no gate
+0.5 screenshot home-author-mode-ended
+0.3 tap 1790 130                # the programme page
+0 wait-scene ProgramScreen
+0.5 tap 1610 960                # the gate again
{gate}
+0 wait-scene ParentCorner
+0.5 screenshot corner-play-mode
+0.3 quit
"""
    pristine = os.listdir(data)

    def run(text, shots="probe"):
        # Each run starts from the same data and cache, so it repeats the one before.
        for name in os.listdir(data):
            if name not in pristine:
                p = os.path.join(data, name)
                shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
        open(os.path.join(data, "completed.xml"), "w").write(first_child)
        shutil.rmtree(os.path.join(work, "cache"), ignore_errors=True)
        shutil.rmtree(os.path.join(work, shots), ignore_errors=True)
        path = os.path.join(work, "script.txt")
        open(path, "w").write(text)
        return subprocess.run([brivo, "--headless", "--fast", "--until-time", "120", "--script", path, "--data-dir", data,
                               "--cache-dir", os.path.join(work, "cache"), "--screenshot-dir", os.path.join(work, shots)],
                              capture_output=True, text=True, timeout=600)

    script = resolve(script, lambda text: run(text).stderr)
    r = run(script, "shots")
    log = r.stderr
    expect(r.returncode == 0, f"exit {r.returncode}", log)
    opened = gate_touches(log)
    expect(len(opened) == 3, f"three gates opened: {opened}", log)
    expect("Parent gate failed: corner" in log, "the child's guess is refused", log)
    expect(log.count("Parent gate passed: corner") == 2, "the grown-up gets through twice", log)
    scenes = [l.split(":", 1)[1] for l in log.splitlines() if l.startswith("Finished loading scene:")]
    expect(scenes == ["HomeScreen", "ProgramScreen", "ParentCorner", "ProgramScreen", "HomeScreen", "ProgramScreen",
                      "ParentCorner"],
           f"scenes {scenes}", log)
    expect("Download of weeks ended: CANCELADO" in log, "the trip download was cancelled", log)
    got = int(re.findall(r"Downloaded weeks: (\d+)", log)[-1])
    expect(got >= 2, f"weeks left on the device: {got}", log)
    expect("Week pack removed: " in log, "one week removed", log)
    expect("Author mode on" in log and "Author mode off: end button" in log, "author mode on, then ended", log)
    expect("Profile added: 2" in log and "Profile chosen: 2" in log and "Profile chosen: 1" in log, "two children", log)
    # The first child's file is exactly as before: nothing was earned in the corner.
    expect(open(os.path.join(data, "completed.xml")).read() == first_child, "first child's progress untouched")
    expect(os.path.exists(os.path.join(data, "profiles", "2", "completed.xml")), "second child's own file")
    expect("<Name>Rita</Name>" in open(os.path.join(data, "profiles.xml")).read(), "the second child's name")
    shots = sorted(os.listdir(os.path.join(work, "shots")))
    expect(len(shots) == 16, f"screenshots {shots}")
    print("corner tour: ok;", len(shots), "screenshots in", os.path.join(work, "shots"))


if __name__ == "__main__":
    main()
