#!/usr/bin/env python3
"""What is for grown-ups, headless, over restarts of the app: the parent gate's written
instruction, a child's wrong try, the lock with its clock after the tries are used up (still
there after a restart), a grown-up's pass once it ends; author mode's question in the corner,
its frame and end button on the home screen, the maze and the quiz, off after a restart and
after ten idle minutes; a half-edited maze back to its record when it ends.
  grown_ups_tour.py BRIVO WORKDIR"""
import os
import re
import shutil
import subprocess
import sys

from gate_play import resolve
from tour_check import expect

PADLOCK = "+0.5 tap 1790 130               # the programme page\n+0 wait-scene ProgramScreen\n+0.5 tap 1610 960"


class Tour:
    """The app's folders for this tour and the runs over them."""

    def __init__(self, brivo, work):
        self.brivo, self.work = brivo, work
        self.data, self.snapshot, self.shots = (os.path.join(work, d) for d in ("data", "snapshot", "shots"))
        os.makedirs(self.data)
        os.makedirs(self.shots)

    def run(self, text, name, *flags, keep=True, seconds=900):
        path = os.path.join(self.work, name + ".txt")
        open(path, "w").write(text)
        out = os.path.join(self.work, "probe") if not keep else self.shots
        r = subprocess.run([self.brivo, "--headless", "--fast", "--until-time", str(seconds), "--script", path,
                            "--data-dir", self.data, "--cache-dir", os.path.join(self.work, "cache"),
                            "--screenshot-dir", out, *flags], capture_output=True, text=True, timeout=600)
        expect(r.returncode == 0, f"{name}: exit {r.returncode}", r.stderr)
        return r.stderr

    def restore(self):
        shutil.rmtree(self.data)
        shutil.copytree(self.snapshot, self.data)

    def from_snapshot(self, text, name):
        # A probe starts from the data as the run before left it, so it repeats the real run.
        self.restore()
        return self.run(text, name, keep=False)

    def run_resolved(self, text, name):
        """The run with its gate answers found by probes from the data as it is now."""
        shutil.rmtree(self.snapshot, ignore_errors=True)
        shutil.copytree(self.data, self.snapshot)
        script = resolve(text, lambda t: self.from_snapshot(t, "probe"))
        self.restore()
        return self.run(script, name)


def gate_locks(t):
    """First start: the gate, a child's wrong try, two more tries given up, then the lock."""
    first = f"""1.0 screenshot home
{PADLOCK}
+0.5 screenshot gate-instruction
{{wrong}}
+0.2 screenshot gate-wrong-try
+1.0 tap 1610 960
+0.5 tap 60 60                   # given up: a try too
+0.5 tap 1610 960
+0.5 tap 1400 1000               # the close button: the third try
+0.5 tap 1610 960                # locked now: the clock
+0.5 screenshot gate-locked
+30 screenshot gate-locked-30s
+0.2 quit
"""
    log1 = t.run_resolved(first, "first")
    expect(log1.count("Parent gate failed: corner") == 1, "the wrong try failed", log1)
    expect(log1.count("Parent gate closed: corner") == 2, "two tries given up", log1)
    expect("Parent gate locked for 120 s" in log1, "the gate locked", log1)
    expect("Parent gate passed" not in log1, "nobody got through", log1)
    lock_file = open(os.path.join(t.data, "parent_gate.xml")).read()
    left = re.search(r"<LockSecondsLeft>(\d+)</LockSecondsLeft>", lock_file)
    expect(left and 60 < int(left.group(1)) < 120, "the lock's time left is written down", lock_file)


def lock_outlasts_restart(t):
    """Second start: still locked; the clock runs out and the grown-up passes; author mode."""
    second = f"""1.0 screenshot home-restarted
{PADLOCK}
+0.5 screenshot gate-locked-after-restart
+95 screenshot gate-after-the-lock
{{gate}}
+0 wait-scene ParentCorner
+0.5 tap 1010 990                # author mode: it asks first
+0.5 screenshot author-mode-asks
+0.2 tap 1220 260                # switch it on
+0.5 screenshot corner-author-mode
+0.3 tap 110 990                 # back to the programme page
+0 wait-scene ProgramScreen
+0.5 tap 130 960                 # home
+0 wait-scene HomeScreen
+1.0 screenshot home-author-mode
+0.2 quit
"""
    log2 = t.run_resolved(second, "second")
    expect("Parent gate locked after failed tries: corner" in log2, "the lock outlasted the restart", log2)
    expect("Parent gate lock ended" in log2 and "Parent gate passed: corner" in log2, "passed after the lock", log2)
    expect("Author mode on" in log2, "author mode on", log2)


def author_mode_off_after_restart(t):
    """Third start: author mode is off, the frame gone."""
    log3 = t.run("1.0 screenshot home-author-mode-off-after-restart\n1.2 quit\n", "third")
    expect("Author mode on" not in log3, "off after a restart", log3)


def author_mode_in_games(t):
    """The maze in author mode (an author's command line): the frame, an edit, the end button;
    then the quiz left alone for ten minutes."""
    maze = """2.0 screenshot maze-author-mode
2.2 down 300 684
2.25 drag 360 684 420 684 480 684 540 684 600 684 660 684 720 684 780 684 840 684 900 684 960 684 1020 684 1080 684 1140 684 1200 684 1260 684 1320 684 1380 684 1440 684 1500 684 
2.5 up
2.6 screenshot maze-half-edited
2.8 tap 378 1016                 # the end button: no gate
3.4 screenshot maze-after-author-mode
3.6 quit
"""
    log4 = t.run(maze, "maze", "--setup-mode", "--scene", "Path", "--week", "7")
    expect("Author mode off: end button" in log4, "the maze's end button", log4)
    expect(log4.count("PathGame loadWeekData:") >= 2, "the maze read its record again", log4)
    quiz = "2.0 screenshot quiz-author-mode\n605 screenshot quiz-after-ten-idle-minutes\n606 quit\n"
    log5 = t.run(quiz, "quiz", "--setup-mode", "--scene", "Memory", "--week", "7")
    expect("Author mode off: ten minutes without a touch" in log5, "off after ten idle minutes", log5)


def main():
    brivo, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    t = Tour(brivo, work)
    gate_locks(t)
    lock_outlasts_restart(t)
    author_mode_off_after_restart(t)
    author_mode_in_games(t)
    taken = sorted(os.listdir(t.shots))
    expect(len(taken) == 17, f"screenshots {taken}")
    print("grown-ups tour: ok;", len(taken), "screenshots in", t.shots)


if __name__ == "__main__":
    main()
