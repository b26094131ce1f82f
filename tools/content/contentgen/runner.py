"""Runs tasks: skips those whose output is up to date, builds the rest in a process pool.

A task is up to date when its output exists and the fingerprint stored beside it (under
.state/) equals the fingerprint of its recipe, the code that builds it and the generator
version. Outputs are written to a temporary name and renamed, so an interrupted run never
leaves a half-written file that looks finished.
"""

from concurrent.futures import ProcessPoolExecutor, as_completed
import hashlib
import json
import os
import sys
import time

from . import GENERATOR_VERSION, render, sound, video

HERE = os.path.dirname(os.path.abspath(__file__))

# Which modules decide how each kind of output is made.
BUILDERS = {
    "picture": ["render.py"],
    "audio": ["sound.py"],
    "video": ["video.py", "sound.py", "render.py"],
    "caption": ["sound.py"],
    "text": [], "material": [], "file": [],
}


def _source_hash(files, _memo={}):
    key = tuple(files)
    if key not in _memo:
        h = hashlib.sha256()
        for f in files:
            with open(os.path.join(HERE, f), "rb") as fh:
                h.update(fh.read())
        _memo[key] = h.hexdigest()
    return _memo[key]


def fingerprint(task):
    blob = json.dumps([GENERATOR_VERSION, task.kind, _source_hash(BUILDERS[task.kind]), task.recipe],
                      sort_keys=True, ensure_ascii=False)
    return hashlib.sha256(blob.encode()).hexdigest()


def state_path(out_root, task):
    return os.path.join(out_root, ".state", task.path + ".sig")


def up_to_date(out_root, task, fp):
    try:
        with open(state_path(out_root, task)) as f:
            if f.read().strip() != fp:
                return False
    except OSError:
        return False
    return os.path.exists(os.path.join(out_root, task.path))


def _write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = f"{path}.{os.getpid()}.tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def build(task, out_root):
    """Runs in a worker process."""
    t0 = time.monotonic()
    out = os.path.join(out_root, task.path)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    cache = os.path.join(out_root, ".cache")
    if task.kind == "picture":
        render.picture(task.recipe, out, cache)
    elif task.kind == "audio":
        sound.audio(task.recipe, out)
    elif task.kind == "video":
        video.clip(task.recipe, out, cache)
    elif task.kind == "caption":
        sound.captions(task.recipe, out)
    elif task.kind in ("text", "file"):
        _write_text(out, task.recipe["text"])
    elif task.kind == "material":
        _write_text(out, json.dumps(task.recipe) + "\n")
    else:
        raise KeyError(task.kind)
    return time.monotonic() - t0


def default_jobs():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


def run(tasks, out_root, jobs=None, force=False, log=print):
    """Builds what is out of date. Returns the number of failed tasks."""
    jobs = jobs or default_jobs()
    groups = {}
    for t in tasks:
        groups.setdefault(t.group, []).append(t)
    todo = []
    stats = {g: {"total": len(ts), "made": 0, "failed": 0, "left": 0, "secs": 0.0} for g, ts in groups.items()}
    fps = {}
    for t in tasks:
        fp = fingerprint(t)
        if force or not up_to_date(out_root, t, fp):
            fps[t.path] = fp
            todo.append(t)
            stats[t.group]["left"] += 1
    order = list(groups)
    reported = set()

    def report(g):
        s = stats[g]
        kept = s["total"] - s["made"] - s["failed"]
        log(f"{g}: {s['total']} files ({s['made']} made, {kept} up to date"
            + (f", {s['failed']} FAILED" if s["failed"] else "") + ")"
            + (f", {s['secs']:.1f} s of work" if s["made"] else ""))
        reported.add(g)

    for g in order:
        if stats[g]["left"] == 0:
            report(g)
    if not todo:
        return 0
    log(f"building {len(todo)} of {len(tasks)} files with {jobs} workers")
    failures = 0
    # Videos first: they are the longest tasks, so the pool stays busy to the end.
    todo.sort(key=lambda t: (order.index(t.group), t.kind != "video"))
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(build, t, out_root): t for t in todo}
        for fut in as_completed(futures):
            t = futures[fut]
            s = stats[t.group]
            try:
                s["secs"] += fut.result()
                sig = state_path(out_root, t)
                _write_text(sig, fps[t.path] + "\n")
                s["made"] += 1
            except Exception as e:  # report every failure, keep building the rest
                failures += 1
                s["failed"] += 1
                log(f"FAILED {t.path}: {e}")
                try:
                    os.remove(state_path(out_root, t))
                except OSError:
                    pass
            s["left"] -= 1
            if s["left"] == 0 and t.group not in reported:
                report(t.group)
            sys.stdout.flush()
    return failures


# ---- manifest and clean-up -------------------------------------------------------------

KINDS = {".png": "picture", ".xml": "text", ".txt": "text", ".ogg": "audio", ".wav": "audio",
         ".mp4": "video", ".json": "material"}
NOT_RESOURCES = {"manifest.txt"}


def scan_resources(res_root):
    """key -> kind for every resource file on disk (the week solutions are not resources)."""
    out = {}
    for dirpath, _, files in os.walk(res_root):
        for f in files:
            rel = os.path.relpath(os.path.join(dirpath, f), res_root).replace(os.sep, "/")
            stem, ext = os.path.splitext(rel)
            if rel in NOT_RESOURCES or f == "solution.json" or ext not in KINDS or ".tmp" in f:
                continue
            out[stem] = KINDS[ext]
    return out


def write_manifest(res_root):
    entries = scan_resources(res_root)
    text = "".join(f"{k} {entries[k]}\n" for k in sorted(entries))
    _write_text(os.path.join(res_root, "manifest.txt"), text)
    return entries


def remove_stale(out_root, tasks, log=print):
    """After a full build: delete resource files that no task makes any more."""
    wanted = {t.path for t in tasks}
    res = os.path.join(out_root, "resources")
    removed = 0
    for dirpath, _, files in os.walk(res):
        for f in files:
            rel = os.path.relpath(os.path.join(dirpath, f), out_root).replace(os.sep, "/")
            if rel == "resources/manifest.txt" or rel in wanted:
                continue
            os.remove(os.path.join(dirpath, f))
            removed += 1
            try:
                os.remove(os.path.join(out_root, ".state", rel + ".sig"))
            except OSError:
                pass
    if removed:
        log(f"removed {removed} stale files")
    return removed
