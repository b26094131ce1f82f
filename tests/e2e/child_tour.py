#!/usr/bin/env python3
"""A child alone with the app, headless: the idle hand on every child screen, the speaker
crossed once sound is off, the intro skipped by a touch on a second start (and not on the
first), the maze's hint after two wrong exits, the pictured download and error boxes, the
diploma with the child's name, and the goodnight screen at the end of play time. Each step
is checked in the log and in the screen's draw list; the screenshots are written to WORKDIR.
  child_tour.py BRIVO CONTENT_DIR WORKDIR"""
import json
import re
import os
import shutil
import subprocess
import sys
from tour_check import expect

HAND = "sprite UI/touch_hand"
HAND_LOG = "No touch for 8 s: the hand shows what to touch"


class Tour:
    def __init__(self, brivo, work):
        self.brivo, self.work = brivo, work
        self.shots = os.path.join(work, "shots")
        os.makedirs(self.shots, exist_ok=True)

    def run(self, name, script, *flags, data=None):
        data = data or os.path.join(self.work, name, "data")
        os.makedirs(data, exist_ok=True)
        path = os.path.join(self.work, name + ".txt")
        with open(path, "w") as f:
            f.write(script)
        r = subprocess.run([self.brivo, "--headless", "--draw-lists", "--script", path, "--data-dir", data,
                            "--cache-dir", os.path.join(self.work, "cache"), "--screenshot-dir", self.shots, *flags],
                           capture_output=True, text=True, timeout=600)
        expect(r.returncode == 0, f"{name}: exit {r.returncode}", r.stderr)
        return r.stderr

    def drawn(self, shot):
        path = os.path.join(self.shots, shot + ".draw.txt")
        expect(os.path.exists(path), f"no draw list for {shot}")
        with open(path) as f:
            return f.read()

    def shows(self, shot, what, yes=True):
        expect((what in self.drawn(shot)) == yes, f"{shot}: {'no' if yes else 'a'} {what!r} drawn", self.drawn(shot))

    def hand_on_screen(self, shot):
        """The pointing hand is drawn and wholly on the screen, even for a target at an edge;
        returns whether it is turned over (its corners come in the other order)."""
        lines = [l for l in self.drawn(shot).splitlines() if l.endswith(HAND)]
        expect(len(lines) == 1, f"{shot}: one hand drawn", self.drawn(shot))
        m = re.search(r" at \((-?[\d.]+), (-?[\d.]+)\) to \((-?[\d.]+), (-?[\d.]+)\)", lines[0])
        x0, y0, x1, y1 = (float(v) for v in m.groups())
        # A thumb's width past a side edge is still a whole hand; below the bottom it is not.
        expect(min(x0, x1) >= -40 and min(y0, y1) >= -1 and max(x0, x1) <= 1960 and max(y0, y1) <= 1081,
               f"{shot}: the hand off the screen: {lines[0]}")
        return y0 > y1


def scenes(log):
    return [l.split(":", 1)[1] for l in log.splitlines() if l.startswith("Finished loading scene:")]


def play_script(t, *args):
    """A whole maze played right, as the playthrough's script maker writes it."""
    return subprocess.run([sys.executable, os.path.join(t.here, "..", "..", "tools", "playthrough", "make_script.py"),
                           "--resources", os.path.join(t.content, "resources"), *args],
                          check=True, capture_output=True, text=True).stdout


def first_start(t, device):
    """First start on a device: the intro plays in full (a touch does not end it), then
    the menus, each left alone until the hand comes, sound switched off on the way."""
    first = """1.0 screenshot intro-first
4.0 tap 960 540                 # a touch during the first intro: it plays on
5.0 screenshot intro-first-touched
18.5 screenshot child-home-idle-hand
19.0 tap 1790 130               # the programme page
+0 wait-scene ProgramScreen
+8.5 screenshot child-programme-idle-hand
+0.2 tap 130 100                # sound off
+1.0 screenshot child-programme-muted
+0.2 tap 130 960                # home
+0 wait-scene HomeScreen
+1.0 tap 960 270                # the weeks
+0 wait-scene WeekSelection
+8.5 screenshot child-weeks-idle-hand-muted
+0.2 tap 1810 490               # next page
+1.0 tap 960 690                # emission 8: recording 7
+0.5 screenshot child-download-pictured
+0 wait-scene GameSelection
+8.5 screenshot child-games-idle-hand
+0.2 quit
"""
    log = t.run("first", first, data=device)
    expect("HomeScreen intro skipped by a touch" not in log, "the first intro plays in full", log)
    expect(scenes(log) == ["HomeScreen", "ProgramScreen", "HomeScreen", "WeekSelection", "GameSelection"],
           f"scenes {scenes(log)}", log)
    expect(log.count(HAND_LOG) >= 4, "the hand on home, programme page, weeks, games", log)
    t.shows("intro-first-touched", "IntroSection")
    for shot in ("child-home-idle-hand", "child-programme-idle-hand", "child-weeks-idle-hand-muted",
                 "child-games-idle-hand"):
        t.hand_on_screen(shot)
    t.shows("child-programme-muted", HAND, yes=False)  # gone at the touch
    t.shows("child-programme-idle-hand", "sprite UI/Buttons/speak_muted", yes=False)
    t.shows("child-programme-muted", "sprite UI/Buttons/speak_muted")
    t.shows("child-weeks-idle-hand-muted", "sprite UI/Buttons/speak_muted")
    t.shows("child-download-pictured", "sprite WeekSelection/Images/07")
    t.shows("child-download-pictured", "WeekPicture/Veil")  # the part still to come
    expect(os.path.exists(os.path.join(device, "intro.xml")), "the full play is remembered")


def second_start(t, device):
    """Second start: a touch skips the intro."""
    log = t.run("second", "1.0 tap 960 540\n1.5 screenshot child-intro-skipped\n2.0 quit\n", data=device)
    expect("HomeScreen intro skipped by a touch" in log, "the intro skipped", log)
    t.shows("child-intro-skipped", "IntroSection", yes=False)
    t.shows("child-intro-skipped", "ButtonPlay")


def games_idle(t):
    """The three games, each left alone until the hand comes."""
    for scene, at in (("Memory", 9.5), ("Path", 9.5), ("Shuffle", 9.5)):
        name = scene.lower()
        log = t.run(name, f"{at} screenshot child-{name}-idle-hand\n{at + 0.2} quit\n", "--fast", "--scene", scene,
                    "--week", "7")
        expect(HAND_LOG in log, f"{scene}: the hand", log)
        t.hand_on_screen(f"child-{name}-idle-hand")


def pictured_quizzes(t):
    """Quizzes not about things have pictured answers too: colours (week 9), legs (week 5)."""
    for week, shot in ((9, "child-quiz-colours"), (5, "child-quiz-legs")):
        t.run(shot, f"3.0 tap 620 560\n12.6 screenshot {shot}\n12.8 quit\n", "--fast", "--scene", "Memory",
              "--week", str(week))
        pictures = re.findall(r"Canvas/Option(\d)/Picture .* sprite option_(\d)", t.drawn(shot))
        expect(sorted(pictures) == [(n, n) for n in "1234"], f"{shot}: answer pictures {pictures}", t.drawn(shot))


def maze_cell(c):
    return f"{240.5 + 48 * c[0]} {668.5 - 48 * c[1]}"


def maze_trace(route, at):
    lines = [f"{at:.2f} down {maze_cell(route[0])}",
             f"{at + 0.1:.2f} drag " + " ".join(maze_cell(c) for c in route[1:]),
             f"{at + 0.2 + len(route) / 60:.2f} up"]
    return "\n".join(lines) + "\n", at + 0.2 + len(route) / 60 + 8.0  # judged, then a new try


def maze_hint(t, sol):
    """The maze: two wrong exits, then the next try starts with the hint; not after one."""
    wrong = sol["path_wrong_routes"][0]
    script, at = maze_trace(wrong, 2.0)
    s2, at2 = maze_trace(wrong, at)
    script += f"{at - 0.3:.2f} screenshot maze-one-wrong-exit\n" + s2
    script += f"{at2 - 0.5:.2f} screenshot child-maze-hint\n{at2:.2f} screenshot child-maze-hint-traced\n"
    script += f"{at2 + 0.3:.2f} quit\n"
    log = t.run("maze-hint", script, "--fast", "--scene", "Path", "--week", "7")
    expect(log.count("Maze hint: the first cells of the way") == 1, "one hint, after the second wrong exit", log)
    t.shows("maze-one-wrong-exit", "HintHand", yes=False)
    # Near the bottom edge the hint's hand points down, and keeps that pose as it traces.
    expect(t.hand_on_screen("child-maze-hint") and t.hand_on_screen("child-maze-hint-traced"),
           "the hint's hand turned over all along the way")


def refused_download(t):
    """A server that refuses: the pictured error box."""
    refused = "0.5 tap 960 270\n+0 wait-scene WeekSelection\n+0.5 tap 470 690\n+3.0 screenshot child-error-pictured\n+0.2 quit\n"
    log = t.run("refused", refused, "--fast", "--content-url", "http://127.0.0.1:1/")
    expect("Download finished Sucessefully" not in log, "nothing fetched", log)
    t.shows("child-error-pictured", "sprite WeekSelection/trouble_network")


def write_all_but_one_done(data):
    """Every week's games done but week 8's maze."""
    weeks = "".join(
        f"    <WeekGames>\n      <Week>{e}</Week>\n      <GamesCompleted>\n"
        + "".join(f"        <boolean>{'false' if (e, g) == (8, 2) else 'true'}</boolean>\n" for g in (1, 2, 3))
        + "      </GamesCompleted>\n    </WeekGames>\n" for e in range(1, 53))
    with open(os.path.join(data, "completed.xml"), "w", encoding="utf-8-sig") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<CompletedGamesData xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n  <AppCompleted>false</AppCompleted>\n  <Weeks>\n'
                + weeks + "  </Weeks>\n</CompletedGamesData>")


def named_diploma(t):
    """Everything done but one game, a child with a name: her diploma."""
    data = os.path.join(t.work, "diploma", "data")
    os.makedirs(data)
    write_all_but_one_done(data)
    with open(os.path.join(data, "profiles.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<ChildProfilesData><Active>1</Active><Profiles>'
                "<ChildProfile><Number>1</Number><Picture>4</Picture><Name>Rita</Name></ChildProfile>"
                "</Profiles></ChildProfilesData>\n")
    maze = play_script(t, "--week", "7", "--game", "2")
    maze = maze.replace("quit", "screenshot diploma-video").rstrip() + "\n20 screenshot child-diploma-named\n21 quit\n"
    log = t.run("diploma", maze, "--scene", "Path", "--week", "7", data=data)
    expect("WeekSelectionScript initilizing with parameter:congratulations" in log, "the diploma", log)
    t.shows("child-diploma-named", '"RITA"')
    t.shows("child-diploma-named", "sprite Profiles/picture_4")


def goodnight(t):
    """A one-minute play-time limit: the maze under way keeps its star, then goodnight."""
    data = os.path.join(t.work, "goodnight", "data")
    os.makedirs(data)
    with open(os.path.join(data, "parent_settings.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<ParentSettingsData><PlayMinutes>1</PlayMinutes>'
                "</ParentSettingsData>\n")
    maze = play_script(t, "--week", "7", "--game", "2", "--start", "58")
    maze = maze.replace("quit", "screenshot child-goodnight").rstrip() + "\n+1 quit\n"
    log = t.run("goodnight", maze, "--fast", "--scene", "Path", "--week", "7", data=data)
    expect("Play time is up: goodnight instead of" in log, "play time up after the maze", log)
    expect(scenes(log)[-1:] == ["Goodnight"], f"scenes {scenes(log)}", log)
    t.shows("child-goodnight", "sprite UI/touch_hand", yes=False)
    with open(os.path.join(data, "completed.xml"), encoding="utf-8-sig") as f:
        expect("<boolean>true</boolean>" in f.read(), "the maze's star kept")


def main():
    brivo, content, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    t = Tour(brivo, work)
    t.content, t.here = content, os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(content, "resources", "WeekPacks", "07", "solution.json")) as f:
        sol = json.load(f)
    device = os.path.join(work, "device")
    first_start(t, device)
    second_start(t, device)
    games_idle(t)
    pictured_quizzes(t)
    maze_hint(t, sol)
    refused_download(t)
    named_diploma(t)
    goodnight(t)
    taken = sorted(f for f in os.listdir(t.shots) if f.endswith(".png"))
    print("child tour: ok;", len(taken), "screenshots in", t.shots)


if __name__ == "__main__":
    main()
