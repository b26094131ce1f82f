#!/usr/bin/env python3
"""Runs every benchmark executable of a build and the whole-process measurements of brivo,
and prints one markdown table.

  run_all.py BUILD_DIR [--out DIR] [--min-time S] [--runs N]

Progress goes to stderr, the table to stdout (and to OUT/report.md); the raw Google
Benchmark JSON and logs stay in OUT (default BUILD_DIR/bench/results). Nothing here fails:
a benchmark that cannot run becomes a row that says so.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

SCREENS = ["HomeScreen", "WeekSelection", "GameSelection", "Memory", "Path", "Shuffle"]
WEEK = 7
# The quiz waits on its intro still for a touch; the touch plays the question clip.
SCREEN_TOUCHES = {"Memory": "2.0 tap 620 560\n"}
SCREEN_SECONDS = 6.0
FIRST_FRAME = "First frame drawn"
FRAME_BUDGET_MS = 1000 / 60
HD_SIZE = (1920, 1080)


def note(*a):
    print(*a, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- formatting

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def sig(v, digits=3):
    if v == 0:
        return "0"
    s = f"{v:.{digits}g}"
    if "e" in s:
        s = f"{v:.0f}"
    return s


def ms(v):
    if v is None:
        return "n/a"
    if v < 1e-3:
        return f"{sig(v * 1e6)} ns"
    if v < 1:
        return f"{sig(v * 1e3)} µs"
    if v < 1000:
        return f"{sig(v)} ms"
    return f"{sig(v / 1e3)} s"


def s2ms(v):
    return None if v is None else v * 1e3


def mb(kb):
    return "n/a" if kb is None else f"{kb / 1024:.0f} MB"


def ratio(a, b):
    if a is None or b is None or b <= 0:
        return "—"
    r = a / b
    return f"{r:.0f}×" if r >= 100 else f"{r:.2g}×" if r < 10 else f"{r:.1f}×"


class Table:
    HEAD = ["Measurement", "Median", "p99 / other", "Baseline", "Ratio", "Notes"]

    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append([f"**{title}**", "", "", "", "", ""])

    def row(self, what, median="", other="", baseline="", rat="", notes=""):
        self.rows.append([what, median, other, baseline, rat, notes])

    def markdown(self):
        out = ["| " + " | ".join(self.HEAD) + " |", "|" + "---|" * len(self.HEAD)]
        for r in self.rows:
            out.append("| " + " | ".join(str(c).replace("|", "\\|") for c in r) + " |")
        return "\n".join(out) + "\n"


# ---------------------------------------------------------------- Google Benchmark runs


class Results:
    """The JSON of one benchmark executable; rows taken by the table are marked used."""

    def __init__(self, exe, data, error=None):
        self.exe = exe
        self.error = error
        self.benchmarks = data.get("benchmarks", []) if data else []
        self.used = set()

    def find(self, pattern, aggregate="median"):
        """The first benchmark whose name matches; for repeated ones the given aggregate."""
        rx = re.compile(pattern)
        for b in self.benchmarks:
            if not rx.search(b["name"]):
                continue
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != aggregate:
                continue
            run = b.get("run_name", b["name"])
            self.used.update(x["name"] for x in self.benchmarks if x.get("run_name", x["name"]) == run)
            return b
        return None

    def leftovers(self):
        seen = set()
        for b in self.benchmarks:
            if b["name"] in self.used:
                continue
            run = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") != "median" or run in seen:
                    continue
            seen.add(run)
            yield b


def time_ms(b):
    if not b:
        return None
    return b["real_time"] * UNIT_MS.get(b.get("time_unit", "ns"), 1e-6)


def counter(b, name):
    return b.get(name) if b else None


def bench_executables(build):
    root = os.path.join(build, "bench")
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d != "CMakeFiles" and d != "results")
        for f in sorted(filenames):
            p = os.path.join(dirpath, f)
            if not os.access(p, os.X_OK) or not os.path.isfile(p):
                continue
            with open(p, "rb") as fh:
                if fh.read(4) != b"\x7fELF":
                    continue
            found.append(p)
    return found


def run_benchmark(exe, out, min_time, env):
    name = os.path.basename(exe)
    js = os.path.join(out, name + ".json")
    log = os.path.join(out, name + ".log")
    if os.path.exists(js):
        os.remove(js)
    note(f"  {name} ...")
    t0 = time.monotonic()
    cmd = [exe, f"--benchmark_min_time={min_time}", f"--benchmark_out={js}", "--benchmark_out_format=json"]
    error = None
    try:
        with open(log, "w") as lf:
            rc = subprocess.run(cmd, stdout=lf, stderr=subprocess.STDOUT, env=env, timeout=900,
                                cwd=out).returncode
        if rc != 0:
            error = f"exit code {rc}"
    except subprocess.TimeoutExpired:
        error = "timed out after 900 s"
    data = None
    try:
        with open(js) as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        error = error or f"no JSON output ({e.__class__.__name__})"
    note(f"  {name}: {time.monotonic() - t0:.0f} s" + (f" ({error})" if error else ""))
    return Results(name, data, error)


# ---------------------------------------------------------------- whole-process runs


def run_app(brivo, args, env, kill_after=60.0):
    """Runs brivo once: seconds to the first-frame log line and to exit, peak resident set."""
    t0 = time.monotonic()
    p = subprocess.Popen([brivo] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    timer = threading.Timer(kill_after, lambda: p.send_signal(signal.SIGTERM))
    timer.start()
    first = None
    lines = []
    for raw in p.stderr:
        if first is None and raw.startswith(FIRST_FRAME.encode()):
            first = time.monotonic() - t0
        if len(lines) < 4000:
            lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
    timer.cancel()
    _, status, usage = os.wait4(p.pid, 0)
    total = time.monotonic() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    return {"first": first, "total": total, "rss_kb": usage.ru_maxrss, "rc": p.returncode, "log": lines}


def median_of(runs, key):
    vals = [r[key] for r in runs if r[key] is not None]
    return statistics.median(vals) if vals else None


def max_of(runs, key):
    vals = [r[key] for r in runs if r[key] is not None]
    return max(vals) if vals else None


def line_with(log, prefix):
    for l in log:
        if l.startswith(prefix):
            return l[len(prefix):].strip()
    return None


def start_display():
    """A display for the window runs: the one we have, else a private Xvfb."""
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        return None, os.environ.get("DISPLAY", ""), "the desktop's display"
    xvfb = shutil.which("Xvfb")
    if not xvfb or not shutil.which("xvfb-run"):
        return None, None, "no display and no xvfb-run"
    r, w = os.pipe()
    # -noreset: by default the server resets when its last client leaves, and a window
    # opened during the reset finds no display.
    p = subprocess.Popen([xvfb, "-displayfd", str(w), "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    with os.fdopen(r, "rb") as f:
        while not num.endswith(b"\n"):
            c = f.read(1)
            if not c:
                break
            num += c
    if not num.strip():
        p.terminate()
        return None, None, "Xvfb did not start"
    return p, ":" + num.decode().strip(), "Xvfb 1920x1080"


# ---------------------------------------------------------------- the report


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build")
    ap.add_argument("--out", default="")
    ap.add_argument("--min-time", default=os.environ.get("BRIVO_BENCH_MIN_TIME", "0.2"),
                    help="--benchmark_min_time for benchmarks without a fixed count (seconds)")
    ap.add_argument("--runs", type=int, default=10, help="start-up runs per mode")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    out = os.path.abspath(a.out or os.path.join(build, "bench", "results"))
    os.makedirs(out, exist_ok=True)
    brivo = os.path.join(build, "src", "app", "brivo")
    t_start = time.monotonic()
    load = os.getloadavg()[0]

    xvfb, display, display_note = start_display()
    env = dict(os.environ)
    if display:
        env["DISPLAY"] = display
    try:
        table = report(build, out, brivo, env, display, display_note, a)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    cache = os.path.join(build, "CMakeCache.txt")
    build_type = "?"
    if os.path.exists(cache):
        m = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", open(cache).read(), re.M)
        build_type = m.group(1) if m else "?"
    head = (f"brivo benchmarks — {build_type} build {build}, {os.cpu_count()} CPUs, windows on {display_note}, "
            f"load average {load:.1f} at the start, report took {time.monotonic() - t_start:.0f} s\n\n")
    text = head + table.markdown()
    with open(os.path.join(out, "report.md"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    note(f"raw results in {out}")


def report(build, out, brivo, env, display, display_note, a):
    t = Table()
    work = tempfile.mkdtemp(prefix="brivo-bench-")
    try:
        hd_pack = make_hd_pack(build, work)
        app = whole_process(brivo, env, display, display_note, work, a.runs, hd_pack)
        note("benchmarks:")
        results = {}
        bench_env = dict(env, BRIVO_BENCH_HD_PACK=hd_pack or "")
        for exe in bench_executables(build):
            results[os.path.basename(exe)] = run_benchmark(exe, out, a.min_time, bench_env)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    goal_rows(t, results, app)
    startup_rows(t, app)
    screens = results.get("screens_bench")
    empty = {}
    if screens:
        screen_rows(t, screens, empty)
    memory_rows(t, app)
    if "bench_pack" in results:
        pack_rows(t, results["bench_pack"])
    if "records_bench" in results:
        records_rows(t, results["records_bench"])
    if "maze_bench" in results:
        maze_rows(t, results["maze_bench"], empty.get("step"))
    if "media_bench" in results:
        media_rows(t, results["media_bench"])
    if "sdl_frame_bench" in results:
        sdl_rows(t, results["sdl_frame_bench"])
    other = [r for r in results.values() if r.error or any(True for _ in r.leftovers())]
    if other:
        t.section("Other benchmarks (as Google Benchmark reports them)")
        for r in other:
            if r.error:
                t.row(f"{r.exe}: did not finish", "", "", "", "", f"{r.error}; see {r.exe}.log")
            for b in r.leftovers():
                counters = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
                    "family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
                    "iterations", "real_time", "cpu_time")}
                extra = ", ".join(f"{k}={sig(v)}" for k, v in counters.items())
                label = b.get("label", "")
                t.row(f"{r.exe} {b['name']}", ms(time_ms(b)), "", "", "", "; ".join(x for x in (label, extra) if x))
    return t


def make_hd_pack(build, work):
    """A copy of week 7's pack whose clips are re-encoded at 1920x1080 (same length, sound
    and names), laid out as a content server: WORK/hd/Android/07. None when it cannot be made."""
    src = os.path.join(build, "content", "server", "Android", f"{WEEK:02d}")
    if not os.path.exists(src) or not shutil.which("ffmpeg"):
        note(f"no {src} or no ffmpeg: 1080p rows skipped")
        return None
    out_dir = os.path.join(work, "hd", "Android")
    os.makedirs(out_dir, exist_ok=True)
    out = os.path.join(out_dir, f"{WEEK:02d}")
    clips = os.path.join(work, "hd_clips")
    os.makedirs(clips, exist_ok=True)
    note("1080p copy of the week pack:")
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(out, "w") as zout:
        for info in zin.infolist():
            data = zin.read(info)
            if info.filename.lower().endswith(".mp4"):
                a = os.path.join(clips, "in.mp4")
                b = os.path.join(clips, "out.mp4")
                with open(a, "wb") as f:
                    f.write(data)
                w, h = HD_SIZE
                rc = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", a,
                                     "-vf", f"scale={w}:{h}", "-c:v", "libx264", "-preset", "veryfast",
                                     "-pix_fmt", "yuv420p", "-c:a", "copy", b]).returncode
                if rc != 0:
                    note(f"  ffmpeg could not re-encode {info.filename}")
                    return None
                with open(b, "rb") as f:
                    data = f.read()
                note(f"  {info.filename}: {len(data) / 2**20:.1f} MB")
            zout.writestr(info, data)
    # The app refuses an unsigned pack: sign the copy with the build's own key, as the packs
    # target signs the originals.
    tool = os.path.join(build, "tools", "pack_builder", "brivo-pack")
    key = os.path.join(build, "pack-keys", "dev.secret")
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("BRIVO_PACK_SIGNING_KEY:"):
                    key = line.split("=", 1)[1].strip() or key
    except OSError:
        pass
    if os.path.exists(tool) and os.path.exists(key):
        if subprocess.run([tool, "sign", key, out], stdout=subprocess.DEVNULL).returncode != 0:
            note("  brivo-pack could not sign the 1080p copy: the app will refuse it")
    else:
        note(f"  no {tool} or {key}: the 1080p copy is unsigned and the app will refuse it")
    return out


def whole_process(brivo, env, display, display_note, work, runs, hd_pack=None):
    app = {"display": display, "display_note": display_note}
    if not os.path.exists(brivo):
        note(f"no {brivo}: whole-process rows skipped")
        app["missing"] = True
        return app
    data, cache = os.path.join(work, "data"), os.path.join(work, "cache")
    common = ["--data-dir", data, "--cache-dir", cache]
    first_env = dict(env, BRIVO_EXIT_AFTER_FRAMES="1")
    shot = os.path.join(work, "shot.txt")
    with open(shot, "w") as f:
        f.write("0 screenshot first\n")

    def series(label, args, e, n):
        note(f"  start-up, {label}: {n} runs")
        run_app(brivo, args, e)  # warm: data folder, file cache
        return [run_app(brivo, args, e) for _ in range(n)]

    note("whole-process runs:")
    app["headless"] = series("headless", ["--headless", "--until-time", "30"] + common, first_env, runs)
    app["headless_shot"] = series("headless with a screenshot", ["--headless", "--until-time", "30", "--script", shot,
                                                               "--screenshot-dir", os.path.join(work, "shots")] + common,
                                  first_env, runs)
    if display is not None:
        app["window"] = series("window", common, first_env, max(3, runs // 2))

    # Peak memory while each screen runs, started as an author would (--scene, week 7).
    app["mem_headless"], app["mem_window"] = {}, {}
    for scene in SCREENS:
        script = os.path.join(work, f"{scene}.txt")
        with open(script, "w") as f:
            f.write(SCREEN_TOUCHES.get(scene, "") + f"{SCREEN_SECONDS} quit\n")
        args = ["--scene", scene, "--week", str(WEEK), "--script", script] + common
        note(f"  memory, {scene}")
        app["mem_headless"][scene] = run_app(brivo, ["--headless", "--until-time", str(SCREEN_SECONDS + 1)] + args, env)
        if display is not None:
            app["mem_window"][scene] = run_app(brivo, args, env, kill_after=SCREEN_SECONDS + 30)
    if hd_pack:
        # The quiz again, its week fetched from the 1080p copy.
        script = os.path.join(work, "Memory.txt")
        hd_common = ["--data-dir", os.path.join(work, "data_hd"), "--cache-dir", os.path.join(work, "cache_hd"),
                     "--content-url", "file://" + os.path.dirname(os.path.dirname(hd_pack)) + "/"]
        args = ["--scene", "Memory", "--week", str(WEEK), "--script", script] + hd_common
        note("  memory, Memory with 1080p clips")
        app["mem_headless"]["Memory1080"] = run_app(
            brivo, ["--headless", "--until-time", str(SCREEN_SECONDS + 1)] + args, env)
        if display is not None:
            app["mem_window"]["Memory1080"] = run_app(brivo, args, env, kill_after=SCREEN_SECONDS + 30)
    return app


def screen_p99(screens, pattern):
    b = screens.find(pattern) if screens else None
    return None if not b or b.get("error_occurred") else counter(b, "p99_ms")


def goal_rows(t, results, app):
    """The frame, decoding, memory and saving goals, each as a ratio against its floor
    measured in this run (or against a fixed budget where the goal is one)."""
    t.section("Goals: HD clips, memory, steady frames (ratio = value / floor; goal in the notes)")
    screens = results.get("screens_bench")
    frame_goal_rows(t, screens)
    scene_change_goal_row(t, screens)
    decode_goal_rows(t, results.get("media_bench"))
    memory_goal_rows(t, app)
    save_goal_row(t, screens)


def frame_goal_rows(t, screens):
    floor = screen_p99(screens, r"^BM_Screen/Background/software/")
    floor_note = f"floor: a frame drawing one full-screen picture, software 1920×1080, p99 {ms(floor)}"
    for what, pattern, goal in (
            ("Quiz frame p99, question clip playing (sample clips)", r"^BM_Screen/Memory/software/", 2.0),
            ("Quiz frame p99, 1080p clips", r"^BM_Screen/Memory1080/software/", 2.0),

            ("Maze frame p99, idle", r"^BM_Screen/Path/software/", 2.0),
            ("Maze frame p99, tracing", r"^BM_Screen/PathTracing/software/", 2.0)):
        v = screen_p99(screens, pattern)
        t.row(what, "", ms(v) + " p99" if v is not None else "n/a", ms(floor), ratio(v, floor),
              f"goal ≤ {goal:g}×; {floor_note}")
    # Video as a window run plays it, against the same background frame paced the same way;
    # and the quiz with players that decode nothing, to show what the quiz's own frame costs.
    paced = screen_p99(screens, r"^BM_Screen/BackgroundPaced/software/")
    paced_note = f"floor: the background frame paced at 60 fps, p99 {ms(paced)}"
    for what, pattern in (("Quiz frame p99, video as a window run plays it (sample clips)", r"^BM_Screen/MemoryRealTime/software/"),
                          ("Quiz frame p99, video as a window run plays it (1080p clips)",
                           r"^BM_Screen/Memory1080RealTime/software/")):
        v = screen_p99(screens, pattern)
        t.row(what, "", ms(v) + " p99" if v is not None else "n/a", ms(paced), ratio(v, paced),
              f"goal ≤ 2×; never waits for the decoder, 60 frames per second of wall time; {paced_note}")
    v = screen_p99(screens, r"^BM_Screen/MemoryNoVideo/software/")
    t.row("Quiz frame p99, players decoding nothing (reference)", "", ms(v) + " p99" if v is not None else "n/a",
          ms(floor), ratio(v, floor), f"what the quiz's frame costs without video; {floor_note}")


def scene_change_goal_row(t, screens):
    worst, worst_scene = None, ""
    for scene in SCREENS:
        b = screens.find(rf"^BM_SceneChange/{scene}/") if screens else None
        if not b or b.get("error_occurred"):
            continue
        v = max(counter(b, "first_ms") or 0, counter(b, "p99_ms") or 0)
        if worst is None or v > worst:
            worst, worst_scene = v, scene
    t.row("First drawn frame after a scene change, worst screen", "", ms(worst), "50 ms", ratio(worst, 50.0),
          f"goal ≤ 1× (50 ms); {worst_scene}: load, loading frame and first frame drawn (software), first load")


def decode_goal_rows(t, media):
    for what, arg, mode, goal in (("Decode 1080p H.264, speed of ffmpeg (default threads) / ours", 1, 0, 0.8),
                                  ("Decode 1080p H.264, speed of ffmpeg (our decoding threads) / ours", 1, 3, 1.0),
                                  ("Decode 640×360, speed of ffmpeg -threads 1 / ours", 2, 1, 0.9)):
        b = media.find(rf"^BM_SpeedAgainstCommandLine/{arg}/{mode}/") if media else None
        if b and b.get("error_occurred"):
            b = None
        # Paired runs: the median of their ratios, and the slowest and fastest pair.
        per, slow, fast = (counter(b, k) for k in ("ours_per_cli", "ours_per_cli_max", "ours_per_cli_min"))
        spread = f"; {b.get('iterations', '?')} paired runs, from {1 / slow:.2f}× to {1 / fast:.2f}×" if slow and fast else ""
        t.row(what, ms(counter(b, "ours_ms")), "", f"ffmpeg {ms(counter(b, 'cli_ms'))}",
              ratio(1.0, per) if per else "—",
              f"goal ≥ {goal:g}× (above 1: we decode faster); whole 8 s clip, the command line's rtime; "
              f"median of the pairs' ratios{spread}")


def memory_goal_rows(t, app):
    for what, key, goal_mb in (("Quiz with 8 prepared players, window", "Memory", 200),
                               ("Quiz with 8 prepared players, window, 1080p clips", "Memory1080", 200)):
        runs = app.get("mem_window") or app.get("mem_headless") or {}
        mode = "window" if app.get("mem_window") else "headless"
        r = runs.get(key)
        kb = r["rss_kb"] if r else None
        t.row(what, mb(kb), "", f"{goal_mb} MB", ratio(kb, goal_mb * 1024),
              f"goal ≤ 1×; peak resident set, {mode}, {SCREEN_SECONDS:.0f} s on the quiz, question clip playing")


def save_goal_row(t, screens):
    b = screens.find(r"^BM_SaveFrame/1/") if screens else None
    if b and not b.get("error_occurred"):
        worst = counter(b, "max_ms")
        idle = screens.find(r"^BM_SaveFrame/0/")
        t.row("Frame that saves progress, disk busy (worst)", ms(counter(b, "median_ms")), ms(worst) + " max", "20 ms",
              ratio(worst, 20.0), f"goal ≤ 1× (20 ms); disk idle: max {ms(counter(idle, 'max_ms'))}; "
              f"{int(b['iterations'])} saves while 32 MB writes with fsync run in the data folder")


def startup_rows(t, app):
    t.section("Start-up (whole process, median of the runs)")
    if app.get("missing"):
        t.row("brivo not built", "", "", "", "", "")
        return
    h = app["headless"]
    t.row("Start-up to the first frame, headless", ms(s2ms(median_of(h, "first"))),
          ms(s2ms(max_of(h, "first"))) + " max", "", "",
          f"{len(h)} runs; headless draws nothing per frame: the end of frame 1; exit after it "
          f"{ms(s2ms(median_of(h, 'total')))}")
    s = app["headless_shot"]
    base = f"headless, nothing drawn {ms(s2ms(median_of(h, 'first')))}"
    t.row("Start-up to the first frame drawn, headless", ms(s2ms(median_of(s, "first"))),
          ms(s2ms(max_of(s, "first"))) + " max", base,
          ratio(median_of(s, "first"), median_of(h, "first")),
          "frame 1 drawn into the software surface by a screenshot at 0 s (includes writing the PNG)")
    w = app.get("window")
    if w:
        renderer = line_with(w[0]["log"], "Renderer:") or "?"
        audio = "no audio device (silent)" if any("Audio device could not be opened" in l for l in w[0]["log"]) \
            else "audio device open"
        t.row("Start-up to the first drawn frame, window", ms(s2ms(median_of(w, "first"))),
              ms(s2ms(max_of(w, "first"))) + " max", base,
              ratio(median_of(w, "first"), median_of(h, "first")),
              f"{len(w)} runs on {app['display_note']}, renderer {renderer}, {audio}; presented; exit after it "
              f"{ms(s2ms(median_of(w, 'total')))}")
    else:
        t.row("Start-up to the first drawn frame, window", "n/a", "", "", "", app["display_note"])
    if any(r["first"] is None for r in h):
        t.row("(no first-frame log line)", "", "", "", "", "brivo without the BRIVO_EXIT_AFTER_FRAMES hook?")


def screen_rows(t, r, empty):
    t.section("Frame time per screen (bench/screens: real scenes, week 7 pack, virtual clock)")
    modes = [("step", "FrameLoop::Step, no drawing"), ("software", "Step + draw into the 1920×1080 software surface"),
             ("window", "Step + draw + present in a window")]
    for mode, what in modes:
        base = r.find(rf"^BM_Screen/Empty/{mode}/")
        empty[mode] = counter(base, "median_ms")
        if base and not base.get("error_occurred"):
            label = base.get("label", "")
            t.row(f"Empty scene, {mode}", ms(counter(base, "median_ms")), ms(counter(base, "p99_ms")) + " p99", "", "",
                  f"baseline: {what}" + (f"; {label}" if label != mode else ""))
        elif base:
            t.row(f"Empty scene, {mode}", "skipped", "", "", "", base.get("error_message", ""))
        for scene in SCREENS:
            b = r.find(rf"^BM_Screen/{scene}/{mode}/")
            if not b:
                continue
            if b.get("error_occurred"):
                t.row(f"{scene}, {mode}", "skipped", "", "", "", b.get("error_message", ""))
                continue
            extra = " (question clip playing)" if scene == "Memory" else ""
            label = b.get("label", "")
            t.row(f"{scene}, {mode}{extra}", ms(counter(b, "median_ms")), ms(counter(b, "p99_ms")) + " p99",
                  f"empty {ms(empty[mode])}", ratio(counter(b, "median_ms"), empty[mode]),
                  f"{int(b['iterations'])} frames" + (f"; {label}" if label and not label.startswith(mode) else ""))
    t.section("Scene change (bench/screens: LoadScene, the loading frame and the first frame of the scene)")
    for scene in SCREENS:
        b = r.find(rf"^BM_SceneChange/{scene}/")
        if not b:
            continue
        if b.get("error_occurred"):
            t.row(f"Load {scene}", "skipped", "", "", "", b.get("error_message", ""))
            continue
        t.row(f"Load {scene}", ms(counter(b, "median_ms")), ms(counter(b, "first_ms")) + " first load",
              f"60 fps frame {ms(FRAME_BUDGET_MS)}", ratio(counter(b, "median_ms"), FRAME_BUDGET_MS),
              f"median of {int(b['iterations'])} loads from an empty scene; the first reads and decodes the pictures")


def memory_rows(t, app):
    if app.get("missing"):
        return
    t.section(f"Memory peak per screen (whole process, peak resident set, {SCREEN_SECONDS:.0f} s on the screen)")
    hb = median_of(app["headless"], "rss_kb")
    wb = median_of(app["window"], "rss_kb") if app.get("window") else None
    for scene in SCREENS + ["Memory1080"]:
        for mode, runs, base in (("headless", app["mem_headless"], hb), ("window", app["mem_window"], wb)):
            r = runs.get(scene)
            if not r:
                continue
            scene_file = "Memory" if scene == "Memory1080" else scene
            loaded = any(l.startswith(f"Finished loading scene:{scene_file}") for l in r["log"])
            notes = []
            if not loaded:
                notes.append(f"{scene} did not load")
            if scene_file == "Memory":
                notes.append("question clip played" if any(l.startswith("Show question") for l in r["log"])
                             else "question clip did not play")
            if r["rc"] != 0:
                notes.append(f"exit code {r['rc']}")
            t.row(f"{scene}, {mode}", mb(r["rss_kb"]), "", f"first frame only {mb(base)}", ratio(r["rss_kb"], base),
                  "; ".join(notes) or f"--scene {scene} --week {WEEK}")


def pack_rows(t, r):
    t.section("Week pack (bench/pack: a 20 MB pack opened; 1, 10 and 70 MB packs fetched over loopback)")
    b = r.find(r"^BM_OpenCachedPackFirstPicture")
    if b:
        bps = b.get("bytes_per_second")
        t.row("Open a cached pack and take its first picture", ms(time_ms(b)), "", "", "",
              f"median of {b.get('repetitions', '?')} repetitions" + (f"; {bps / 2**20:.0f} MB/s" if bps else ""))
    for size in (1, 10, 70):
        curl = r.find(rf"^BM_CurlCommandLineLoopback/{size}/")
        for pattern, what in ((r"^BM_DownloadServiceLoopback", "Fetch through the service (transfer, signature, checks, fsync)"),
                              (r"^BM_TransferOnlyLoopback", "Transfer only")):
            b = r.find(rf"{pattern}/{size}/")
            if b:
                t.row(f"{what}, {size} MB", ms(time_ms(b)), "", f"curl command line {ms(time_ms(curl))}",
                      ratio(time_ms(b), time_ms(curl)), f"mean of {int(b['iterations'])}")
        verify = r.find(rf"^BM_VerifySignature/{size}/")
        opened = r.find(rf"^BM_OpenWithBudgets/{size}/")
        if verify and opened:
            t.row(f"Checks of a fetched {size} MB pack: signature, then archive and budgets", ms(time_ms(verify)),
                  ms(time_ms(opened)), "", "", "Ed25519 over the whole file; every entry read with its checksum")


def records_rows(t, r):
    t.section("Progress record (bench/records: 26 weeks played)")
    to_text = r.find(r"^BM_ProgressToText")
    from_text = r.find(r"^BM_ProgressFromText")
    save = r.find(r"^BM_SaveProgress")
    load = r.find(r"^BM_LoadProgress")
    if save:
        t.row("Save progress (atomic replace of completed.xml)", ms(time_ms(save)), "",
              f"to text only {ms(time_ms(to_text))}", ratio(time_ms(save), time_ms(to_text)),
              "median; temp file, fsync, rename, folder fsync")
    if load:
        t.row("Load progress", ms(time_ms(load)), "", f"from text only {ms(time_ms(from_text))}",
              ratio(time_ms(load), time_ms(from_text)), "median")


def maze_rows(t, r, empty_step):
    t.section("Maze (bench/maze: a child tracing row 5)")
    frame = r.find(r"^BM_FrameDragging")
    if frame:
        t.row("Maze frame while tracing", ms(time_ms(frame)), "", f"empty frame {ms(empty_step)}",
              ratio(time_ms(frame), empty_step), "whole engine frame, no drawing; mean")
    b = r.find(r"^BM_ProcessGameDragging")
    if b:
        t.row("Pointer handling per frame, dragging", ms(time_ms(b)), "", "", "", "ProcessGame; mean")
    b = r.find(r"^BM_ProcessGameHolding")
    if b:
        t.row("Pointer handling per frame, holding still", ms(time_ms(b)), "", "", "", "ProcessGame; mean")
    b = r.find(r"^BM_DrawMaze")
    if b:
        t.row("Maze grid layout", ms(time_ms(b)), "", "", "", "DrawMaze; mean")


def media_rows(t, r):
    t.section("Video (bench/media: 8 s H.264 clips made with ffmpeg)")
    for arg, size in ((0, "854×480"), (1, "1920×1080")):
        prep = r.find(rf"^BM_PlayToFirstFrame/{arg}/1/")
        cold = r.find(rf"^BM_PlayToFirstFrame/{arg}/0/")
        if prep:
            t.row(f"Video first frame, prepared player, {size}", ms(time_ms(prep)), "",
                  f"not prepared {ms(time_ms(cold))}", ratio(time_ms(prep), time_ms(cold)), "Play to first picture; mean")
    for arg, size in ((0, "854×480"), (1, "1920×1080")):
        b = r.find(rf"^BM_DecodeAndConvert/{arg}/")
        if b:
            ft = counter(b, "frame_time")
            t.row(f"Decode + RGBA per frame, {size}", ms(ft * 1e3 if ft else None), f"{ms(time_ms(b))} whole clip",
                  f"{1000 / 25:.0f} ms per frame at 25 fps", ratio(ft * 1e3 if ft else None, 40.0), "mean of 3 clips")
    modes = {0: "ffmpeg default threads", 1: "ffmpeg -threads 1", 2: "ffmpeg -threads 1 -pix_fmt rgba",
             3: "ffmpeg with our decoding threads"}
    for arg, size in ((0, "854×480"), (1, "1920×1080"), (2, "640×360")):
        for m, what in modes.items():
            b = r.find(rf"^BM_SpeedAgainstCommandLine/{arg}/{m}/")
            if b:
                t.row(f"Decode whole clip, {size}, ours vs {what}", ms(counter(b, "ours_ms")), "",
                      f"{what} {ms(counter(b, 'cli_ms'))}", ratio(counter(b, "ours_ms"), counter(b, "cli_ms")),
                      "command line's own rtime, without its start-up")
    for arg, size in ((0, "854×480"), (1, "1920×1080")):
        b = r.find(rf"^BM_EightPreparedPlayers/{arg}/")
        if b:
            t.row(f"Eight prepared players, {size}", f"{sig(counter(b, 'rss_delta_MB') or 0)} MB RSS",
                  f"{sig(counter(b, 'queued_MB') or 0)} MB queued", "", "", "resident growth while the quiz's players fill")


def sdl_rows(t, r):
    t.section("Drawing (bench/sdl: 500 pictures and 50 texts against an empty frame)")
    for pattern, what, base_pattern in (
            (r"^BM_SoftwareFrame/busy/1920/1080", "Busy frame, software 1920×1080", r"^BM_SoftwareFrame/empty/1920/1080"),
            (r"^BM_SoftwareFrame/busy/1024/768", "Busy frame, software 1024×768", r"^BM_SoftwareFrame/empty/1920/1080"),
            (r"^BM_WindowFrame/busy", "Busy frame, window", r"^BM_WindowFrame/empty")):
        b, base = r.find(pattern), r.find(base_pattern)
        if not b:
            continue
        if b.get("error_occurred"):
            t.row(what, "skipped", "", "", "", b.get("error_message", ""))
            continue
        t.row(what, ms(counter(b, "median_ms")), ms(counter(b, "p99_ms")) + " p99",
              f"empty {ms(counter(base, 'median_ms'))}", ratio(counter(b, "median_ms"), counter(base, "median_ms")),
              f"{int(b['iterations'])} frames; {b.get('label', '')}")


if __name__ == "__main__":
    main()
