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

MASK = (1 << 64) - 1


class Random:
    """The engine's random source (headless runs keep seed 1), to know where the gate puts
    its numbers."""

    def __init__(self, seed=1):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def range(self, lo, hi):
        span = hi - lo + 1
        limit = MASK - MASK % span
        while True:
            x = self.next()
            if x < limit:
                return lo + x % span

    def shuffle(self, v):
        for i in range(len(v), 1, -1):
            j = self.range(0, i - 1)
            v[i - 1], v[j] = v[j], v[i - 1]


def next_gate(rng):
    numbers = list(range(1, 10))
    rng.shuffle(numbers)
    pad = list(numbers)
    rng.shuffle(numbers)
    return pad, numbers[:3]


def key(pad, number):
    s = pad.index(number)
    return f"{760 + 200 * (s % 3)} {600 - 200 * (s // 3)}"


def expect(cond, what, log=""):
    if not cond:
        print(log[-4000:])
        print("FAILED:", what)
        sys.exit(1)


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

    rng = Random()
    gates = [next_gate(rng) for _ in range(3)]
    (pad1, asked1), (pad2, asked2), (pad3, asked3) = gates
    wrong = next(n for n in range(1, 10) if n != asked1[0])
    script = f"""1.0 screenshot home-one-child
1.2 tap 1790 130                 # the programme page
2.0 tap 1610 960                 # the padlock: the gate
2.5 screenshot gate-child
2.6 tap {key(pad1, wrong)}       # a child's guess
3.0 screenshot gate-refused
3.2 tap 1610 960
3.6 screenshot gate-grown-up
3.7 tap {key(pad2, asked2[0])}
3.9 tap {key(pad2, asked2[1])}
4.0 screenshot gate-two-touched
4.1 tap {key(pad2, asked2[2])}
+0 wait-scene ParentCorner
+0.5 screenshot corner-empty
+0.2 tap 1750 160                # download all
+2.4 screenshot download-all-progress
+1.2 tap 1750 160                # cancel
+1.5 screenshot download-cancelled
+0.3 tap 218 800                 # remove the first week shown
+0.5 screenshot week-removed
+0.3 tap 1010 990                # author mode on
+0.3 tap 330 105                 # add a second child
+0.3 tap 330 191                 # its name, optional
+0.1 type Rita
+0.2 tap 1500 855                # the keyboard lets go
+0.3 tap 330 105                 # choose it: its own, empty stars
+0.5 screenshot second-child
+0.3 tap 140 105                 # back to the first child
+0.5 screenshot first-child-again
+0.3 tap 110 990                 # back to the programme page
+0 wait-scene ProgramScreen
+0.5 tap 130 960                 # home
+0 wait-scene HomeScreen
+1.0 screenshot home-two-children-badge
+0.3 tap 960 1035                # the badge: through the gate back to the corner
+0.5 tap {key(pad3, asked3[0])}
+0.2 tap {key(pad3, asked3[1])}
+0.2 tap {key(pad3, asked3[2])}
+0 wait-scene ParentCorner
+0.5 tap 1330 990                # author mode off
+0.5 screenshot corner-play-mode
+0.3 quit
"""
    path = os.path.join(work, "script.txt")
    open(path, "w").write(script)
    r = subprocess.run([brivo, "--headless", "--fast", "--until-time", "120", "--script", path, "--data-dir", data,
                        "--cache-dir", os.path.join(work, "cache"), "--screenshot-dir", os.path.join(work, "shots")],
                       capture_output=True, text=True, timeout=600)
    log = r.stderr
    expect(r.returncode == 0, f"exit {r.returncode}", log)
    opened = re.findall(r"Parent gate open: (\S+) asks (\d) (\d) (\d) pad ([\d ]+)", log)
    expect(len(opened) == 3, f"three gates opened: {opened}", log)
    for (purpose, a, b, c, pad), (want_pad, want_asked) in zip(opened, gates):
        expect([int(a), int(b), int(c)] == want_asked and pad.split() == [str(n) for n in want_pad],
               "the gate's numbers are the engine's seeded ones", log)
    expect("Parent gate failed: corner" in log, "the child's guess is refused", log)
    expect(log.count("Parent gate passed: corner") == 2, "the grown-up gets through twice", log)
    scenes = [l.split(":", 1)[1] for l in log.splitlines() if l.startswith("Finished loading scene:")]
    expect(scenes == ["HomeScreen", "ProgramScreen", "ParentCorner", "ProgramScreen", "HomeScreen", "ParentCorner"],
           f"scenes {scenes}", log)
    expect("Download of weeks ended: CANCELADO" in log, "the trip download was cancelled", log)
    got = int(re.findall(r"Downloaded weeks: (\d+)", log)[-1])
    expect(got >= 2, f"weeks left on the device: {got}", log)
    expect("Week pack removed: " in log, "one week removed", log)
    expect("Profile added: 2" in log and "Profile chosen: 2" in log and "Profile chosen: 1" in log, "two children", log)
    # The first child's file is exactly as before: nothing was earned in the corner.
    expect(open(os.path.join(data, "completed.xml")).read() == first_child, "first child's progress untouched")
    expect(os.path.exists(os.path.join(data, "profiles", "2", "completed.xml")), "second child's own file")
    expect("<Name>Rita</Name>" in open(os.path.join(data, "profiles.xml")).read(), "the second child's name")
    shots = sorted(os.listdir(os.path.join(work, "shots")))
    expect(len(shots) == 13, f"screenshots {shots}")
    print("corner tour: ok;", len(shots), "screenshots in", os.path.join(work, "shots"))


if __name__ == "__main__":
    main()
