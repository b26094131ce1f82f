#!/usr/bin/env python3
"""A week pack that updates and never goes back, through the app, headless, over three days:
  1. the index names week 01 version 1; the child downloads it and wins the maze;
  2. two days on, version 2 is published: the week selection asks for the index, version 2
     arrives in the background and takes over between games; the maze's star stays and the
     pictures game adds one;
  3. the same day, version 3 is published and the week removed: fetched again, it is
     version 3 (the index is asked for once more for a pack it did not name);
  4. two days on, a stale mirror serves version 1 with its old (signed) index, and the week
     was removed from the device: the index and the pack are refused, the stars stay.
  pack_update.py BRIVO BRIVO_PACK CONTENT_DIR SECRET_KEY WORKDIR"""
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "playthrough"))
import make_playthrough as mp  # noqa: E402
from tour_check import expect  # noqa: E402

DAY = 24 * 60 * 60
START = 1767225600  # the virtual clock's first day


class World:
    """The server's folder, the device's data and cache, and the packs of week 01."""

    def __init__(self, brivo, pack_tool, content, secret, work):
        self.brivo, self.pack_tool, self.content, self.secret, self.work = brivo, pack_tool, content, secret, work
        self.android = os.path.join(work, "server", "Android")
        os.makedirs(self.android)
        self.data, self.cache = os.path.join(work, "data"), os.path.join(work, "cache")
        self.v1 = os.path.join(content, "server", "Android", "01")
        self.v2, self.v3 = self.version(2), self.version(3)
        with open(os.path.join(content, "resources", "WeekPacks", "01", "solution.json")) as f:
            self.sol = json.load(f)

    def publish(self, pack):
        shutil.copyfile(pack, os.path.join(self.android, "01"))
        shutil.copyfile(pack + ".sig", os.path.join(self.android, "01.sig"))
        subprocess.run([self.pack_tool, "index", self.secret, self.android], check=True, capture_output=True)

    def keep(self, name):  # the server's index as it is now, for a stale mirror later
        for f in ("index", "index.sig"):
            shutil.copyfile(os.path.join(self.android, f), os.path.join(self.work, f"{name}.{f}"))

    def version(self, n):  # the same week with other bytes (a comment in its record)
        src = os.path.join(self.work, f"v{n}src", "01")
        shutil.copytree(os.path.join(self.content, "resources", "WeekPacks", "01"), src)
        with open(os.path.join(src, "week_01.xml"), "a") as f:
            f.write(f"<!-- version {n} -->\n")
        pack = os.path.join(self.work, f"v{n}", "01")
        os.makedirs(os.path.dirname(pack))
        subprocess.run([self.pack_tool, src, pack], check=True, capture_output=True)
        subprocess.run([self.pack_tool, "sign", self.secret, pack], check=True, capture_output=True)
        return pack

    def run(self, day, lines, *extra, hours=0):
        name = f"day{day}" + (f"+{hours}h" if hours else "")
        script = os.path.join(self.work, f"{name}.txt")
        with open(script, "w") as f:
            f.write("\n".join(["10.5 tap 960 270", "+0 wait-scene WeekSelection", "+1.0 tap 470 690"] + lines) + "\n")
        server = "file://" + os.path.join(self.work, "server") + "/"
        r = subprocess.run([self.brivo, "--headless", "--content-url", server, "--script", script,
                            "--data-dir", self.data, "--cache-dir", self.cache,
                            "--calendar-start", str(START + day * DAY + hours * 3600), "--until-time", "600", *extra],
                           capture_output=True, text=True, timeout=600)
        with open(os.path.join(self.work, f"{name}.log"), "w") as f:
            f.write(r.stderr)
        expect(r.returncode == 0, f"day {day}: brivo exited with {r.returncode}", r.stderr)
        return r.stderr

    def stars(self):
        root = ET.parse(os.path.join(self.data, "completed.xml")).getroot()
        week = root.find("Weeks").findall("WeekGames")[0]  # emission 1 is recording 01
        return [b.text == "true" for b in week.find("GamesCompleted").findall("boolean")]

    def cached(self):
        cache = self.cache
        packs = [f for f in os.listdir(cache) if f.endswith(".pack")] if os.path.isdir(cache) else []
        return [open(os.path.join(cache, p), "rb").read() for p in packs]

    def play(self, game):
        return mp.game_lines(self.sol, game) + ["+0 wait-scene GameSelection"]


def first_download(w):
    w.publish(w.v1)
    w.keep("v1")
    log = w.run(0, ["+0 wait-scene GameSelection"] + w.play(2) + ["+1.0 quit"])
    expect("Pack index checked: 1 weeks, 1 at a newer version" in log, "day 0: index taken in", log)
    expect("Download finished Sucessefully" in log, "day 0: week 01 downloaded", log)
    expect(w.stars() == [False, True, False], f"day 0: the maze's star ({w.stars()})", log)
    expect(w.cached() == [open(w.v1, "rb").read()], "day 0: version 1 cached", log)


def update_between_games(w):
    w.publish(w.v2)
    log = w.run(2, ["+0 wait-scene GameSelection"] + w.play(3) + ["+1.0 quit"])
    for line in ("Pack index checked: 1 weeks, 1 at a newer version",
                 "Week pack update started in the background: week 01 version 2",
                 "Week pack update ready: week 01 version 2",
                 "Week pack updated between games: week 01 version 2"):
        expect(line in log, f"day 2: {line}", log)
    expect(w.stars() == [False, True, True], f"day 2: stars kept and added ({w.stars()})", log)
    expect(w.cached() == [open(w.v2, "rb").read()], "day 2: version 2 cached", log)


def fetched_again_after_removal(w):
    w.publish(w.v3)
    log = w.run(2, ["+0 wait-scene GameSelection", "+1.0 quit"], "--clear-cache", hours=2)
    expect("Pack index checked:" not in log, "day 2, later: the index is not asked for twice a day", log)
    expect("Pack index checked again for a pack it did not name: 1 weeks at a newer version" in log,
           "day 2, later: the index asked for again for version 3", log)
    expect("Download finished Sucessefully" in log, "day 2, later: version 3 installed", log)
    expect(w.cached() == [open(w.v3, "rb").read()], "day 2, later: version 3 cached", log)
    expect(w.stars() == [False, True, True], f"day 2, later: stars kept ({w.stars()})", log)


def stale_mirror(w):
    """Version 1 and the index that named it, both signed."""
    shutil.copyfile(w.v1, os.path.join(w.android, "01"))
    shutil.copyfile(w.v1 + ".sig", os.path.join(w.android, "01.sig"))
    for f in ("index", "index.sig"):
        shutil.copyfile(os.path.join(w.work, f"v1.{f}"), os.path.join(w.android, f))
    log = w.run(4, ["+8.0 quit"], "--clear-cache")
    for line in ("Week pack downgrade refused: week 01 version 1 offered, version 3 already seen",
                 "Week pack downgrade refused: week 01 offered a pack that is not version 3"):
        expect(line in log, f"day 4: {line}", log)
    expect("Download finished Sucessefully" not in log, "day 4: nothing installed", log)
    expect(w.cached() == [], "day 4: no pack cached", log)
    expect(w.stars() == [False, True, True], f"day 4: stars kept ({w.stars()})", log)


def main():
    brivo, pack_tool, content, secret, work = sys.argv[1:6]
    shutil.rmtree(work, ignore_errors=True)
    w = World(brivo, pack_tool, content, secret, work)
    first_download(w)
    update_between_games(w)
    fetched_again_after_removal(w)
    stale_mirror(w)
    print("week 01: version 1, then 2 between games, 3 after a removal, and never 1 again")
    return 0


if __name__ == "__main__":
    sys.exit(main())
