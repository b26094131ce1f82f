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


VISIT = """1.0 screenshot home-one-child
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


class Corner:
    """The device's data with the first child's stars, and runs that each start from it."""

    def __init__(self, brivo, golden, work):
        self.brivo, self.work = brivo, work
        self.data = os.path.join(work, "data")
        os.makedirs(self.data)
        # The first child has earned the three stars of week 1 and one of week 2.
        text = open(golden).read()
        for _ in range(4):
            text = text.replace("<boolean>false</boolean>", "<boolean>true</boolean>", 1)
        open(os.path.join(self.data, "completed.xml"), "w").write(text)
        self.first_child = text
        self.pristine = os.listdir(self.data)

    def run(self, text, shots="probe"):
        # Each run starts from the same data and cache, so it repeats the one before.
        data, work = self.data, self.work
        for name in os.listdir(data):
            if name not in self.pristine:
                p = os.path.join(data, name)
                shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
        open(os.path.join(data, "completed.xml"), "w").write(self.first_child)
        shutil.rmtree(os.path.join(work, "cache"), ignore_errors=True)
        shutil.rmtree(os.path.join(work, shots), ignore_errors=True)
        path = os.path.join(work, "script.txt")
        open(path, "w").write(text)
        return subprocess.run([self.brivo, "--headless", "--fast", "--until-time", "120", "--script", path,
                               "--data-dir", data, "--cache-dir", os.path.join(work, "cache"),
                               "--screenshot-dir", os.path.join(work, shots)],
                              capture_output=True, text=True, timeout=600)


def visit(c):
    """The whole visit, its gate answers found by probes first; returns the log."""
    script = resolve(VISIT, lambda text: c.run(text).stderr)
    r = c.run(script, "shots")
    expect(r.returncode == 0, f"exit {r.returncode}", r.stderr)
    return r.stderr


def the_gate(log):
    opened = gate_touches(log)
    expect(len(opened) == 3, f"three gates opened: {opened}", log)
    expect("Parent gate failed: corner" in log, "the child's guess is refused", log)
    expect(log.count("Parent gate passed: corner") == 2, "the grown-up gets through twice", log)
    scenes = [l.split(":", 1)[1] for l in log.splitlines() if l.startswith("Finished loading scene:")]
    expect(scenes == ["HomeScreen", "ProgramScreen", "ParentCorner", "ProgramScreen", "HomeScreen", "ProgramScreen",
                      "ParentCorner"],
           f"scenes {scenes}", log)


def the_corner(log):
    expect("Download of weeks ended: CANCELADO" in log, "the trip download was cancelled", log)
    got = int(re.findall(r"Downloaded weeks: (\d+)", log)[-1])
    expect(got >= 2, f"weeks left on the device: {got}", log)
    expect("Week pack removed: " in log, "one week removed", log)
    expect("Author mode on" in log and "Author mode off: end button" in log, "author mode on, then ended", log)
    expect("Profile added: 2" in log and "Profile chosen: 2" in log and "Profile chosen: 1" in log, "two children", log)


def the_children(c):
    data = c.data
    # The first child's file is exactly as before: nothing was earned in the corner.
    expect(open(os.path.join(data, "completed.xml")).read() == c.first_child, "first child's progress untouched")
    expect(os.path.exists(os.path.join(data, "profiles", "2", "completed.xml")), "second child's own file")
    expect("<Name>Rita</Name>" in open(os.path.join(data, "profiles.xml")).read(), "the second child's name")


def main():
    brivo, golden, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    c = Corner(brivo, golden, work)
    log = visit(c)
    the_gate(log)
    the_corner(log)
    the_children(c)
    shots = sorted(os.listdir(os.path.join(work, "shots")))
    expect(len(shots) == 16, f"screenshots {shots}")
    print("corner tour: ok;", len(shots), "screenshots in", os.path.join(work, "shots"))


if __name__ == "__main__":
    main()
