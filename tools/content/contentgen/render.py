"""SVG to PNG with rsvg-convert, through a content-addressed cache.

The same picture is often wanted by several weeks (a cat, the week scenery in a clip);
the cache renders it once. Writers replace files atomically, so parallel workers that
race on one entry are harmless.
"""

import hashlib
import os
import shutil
import subprocess


def cache_path(cache_dir, svg, w, h):
    digest = hashlib.sha256(f"{w}x{h}\n{svg}".encode()).hexdigest()[:32]
    return os.path.join(cache_dir, "png", digest[:2], f"{digest}.png")


def atomic_write_from(tmp, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    os.replace(tmp, dst)


def render(svg, w, h, cache_dir):
    """Path of the cached PNG of svg at w x h pixels, rendering it when missing."""
    out = cache_path(cache_dir, svg, w, h)
    if os.path.exists(out):
        return out
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = f"{out}.{os.getpid()}.tmp"
    r = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp],
                       input=svg.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode:
        raise RuntimeError(f"rsvg-convert failed: {r.stderr.decode(errors='replace')[-500:]}")
    os.replace(tmp, out)
    return out


def picture(recipe, out, cache_dir):
    src = render(recipe["svg"], recipe["w"], recipe["h"], cache_dir)
    tmp = f"{out}.{os.getpid()}.tmp"
    shutil.copyfile(src, tmp)
    atomic_write_from(tmp, out)
