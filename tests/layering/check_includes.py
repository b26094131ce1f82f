#!/usr/bin/env python3
"""Checks every #include under src/ against the layers: which folders a folder may include,
and that third-party headers appear only in the backend folder that wraps them.

    check_includes.py SRC_DIR

Prints one line per wrong include, as FILE:LINE: what, and exits 1 when there is any.
"""
import os
import re
import sys

# Folder -> the folders of ours it may include. "games/*" stands for each game folder,
# which may include itself but no other game. Folders are whole subtrees, except that
# "engine" is the engine's own files only (engine/xml is a layer of its own) and
# "backends" has one layer per backend.
ALLOWED = {
    "engine": ["engine"],
    "engine/xml": ["engine/xml"],
    "packs": ["engine", "packs"],
    "backends/curl": ["engine", "packs", "backends/curl"],
    "backends/ffmpeg": ["engine", "backends/ffmpeg"],
    "backends/sdl": ["engine", "backends/sdl"],
    "backends/browser": ["engine", "packs", "backends/browser"],
    "content": ["engine", "engine/xml", "content"],
    "net": ["engine", "net"],
    "core": ["engine", "packs", "content", "core"],
    "components": ["engine", "packs", "content", "core", "components"],
    "screens": ["engine", "packs", "content", "core", "components", "screens"],
    "games/*": ["engine", "content", "core", "components", "games/*"],
    "validation": ["engine", "packs", "content", "core", "screens", "games/maze",
                   "games/quiz", "games/pictures", "validation"],
    "app": ["*"],
}

# Every third-party header the project uses and the folders that may include it: each
# library's one wrapping folder; the browser's also app/ (its main and wiring).
THIRD_PARTY = [
    ("SDL", re.compile(r"^SDL2?([_./]|$)"), ("backends/sdl",)),
    ("FFmpeg", re.compile(r"^lib(avcodec|avformat|avutil|avdevice|avfilter|swscale|swresample)/"),
     ("backends/ffmpeg",)),
    ("curl", re.compile(r"^curl/"), ("backends/curl",)),
    ("libzip", re.compile(r"^zip(conf)?\.h$"), ("packs",)),
    ("libsodium", re.compile(r"^sodium(\.h$|/)"), ("packs",)),
    ("OpenSSL", re.compile(r"^openssl/"), ("packs",)),
    ("pugixml", re.compile(r"^pugi(xml|config)\.hpp$"), ("engine/xml",)),
    ("emscripten", re.compile(r"^emscripten(\.h$|/)"), ("backends/browser", "app")),
    ("nlohmann", re.compile(r"^nlohmann/"), ("engine",)),
    ("CLI11", re.compile(r"^CLI/"), ("app",)),
]

# The C library's and the system's own headers (<vector> and the other standard C++ ones have
# no dot and need no list). An angle include that is none of these, no library above and
# not ours is a library the table does not know yet.
SYSTEM = re.compile(r"^((sys|netinet|arpa|net)/[a-z_/]+\.h|experimental/[a-z_]+|"
                    r"(unistd|fcntl|poll|netdb|malloc|errno|signal|dirent|pthread|time|string|"
                    r"stdlib|stdio|stdint|stddef|assert|limits|math|ctype|locale|inttypes)\.h)$")

BACKENDS = {"curl", "ffmpeg", "sdl", "browser"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")


def layer_of(rel):
    """The layer of a path relative to src/ ("games/maze/x.h" -> "games/maze"), or None."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    top = parts[0]
    if top == "engine":
        if len(parts) == 2:
            return "engine"
        return "engine/xml" if parts[1] == "xml" else None
    if top == "backends":
        return "backends/" + parts[1] if len(parts) >= 3 and parts[1] in BACKENDS else None
    if top == "games":
        return "games/" + parts[1] if len(parts) >= 3 else None
    return top if top in ALLOWED else None


def allowed_for(layer):
    key = "games/*" if layer.startswith("games/") else layer
    return [layer if a == "games/*" else a for a in ALLOWED[key]]


def included_path(src, file_rel, target):
    """The src-relative path an include of ours names: "layer/..." as written, or resolved
    against the including file's folder ("sibling.h", "../x/y.h")."""
    if layer_of(target) is not None:
        return target
    here = os.path.dirname(file_rel)
    resolved = os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")
    if os.path.exists(os.path.join(src, resolved)):
        return resolved
    return None


def check_file(src, rel):
    problems = []
    layer = layer_of(rel)
    if layer is None:
        return [f"src/{rel}:1: its folder has no layer: add it to ALLOWED in {os.path.basename(__file__)}"]
    allowed = allowed_for(layer)
    with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.groups()
            where = f"src/{rel}:{n}: includes {quote}{target}{'>' if quote == '<' else quote}"
            lib = next(((name, home) for name, pat, home in THIRD_PARTY if pat.search(target)), None)
            if lib:
                if layer not in lib[1]:
                    homes = " and ".join(f"src/{h}" for h in lib[1])
                    problems.append(f"{where}: {lib[0]} headers belong in {homes} only")
                continue
            # An angle include is ours only when src/ has it (<net/if.h> is the system's).
            if quote == "<":
                ours = target if os.path.exists(os.path.join(src, target)) else None
            else:
                ours = included_path(src, rel, target)
            if ours is None:
                if quote == '"':
                    problems.append(f"{where}: not a header of src/")
                elif re.search(r"[./]", target) and not SYSTEM.search(target):
                    problems.append(f"{where}: a library the layering table does not know: add it to "
                                    f"THIRD_PARTY in {os.path.basename(__file__)}")
                continue
            to = layer_of(ours)
            if to is None:
                problems.append(f"{where}: its folder has no layer")
            elif "*" not in allowed and to not in allowed:
                problems.append(f"{where}: {layer} may include only {', '.join(allowed)}")
    return problems


def check_tree(src):
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
                problems += check_file(src, rel)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check_tree(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) cross the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
