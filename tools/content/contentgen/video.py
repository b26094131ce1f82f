"""Short clips: a still background, a few moving sprites, a sound track. H.264 + AAC in MP4.

A clip recipe (plain data):
  {"w": 640, "h": 360, "fps": 25,
   "bg": svg, "sprites": [{"svg": svg, "size": px, "x": expr, "y": expr, "from": s}],
   "sound": sound recipe, "min_length": s, "tail": s}         or "length": s for a fixed one
Sprite positions are ffmpeg expressions of t (seconds) for the sprite's top-left corner.
The clip lasts max(min_length, sound + tail) seconds, or exactly "length"; its sound track
is cut or padded to the same length, so the player's clip length is the real one.
"""

import os
import tempfile

from . import render, sound


def clip(recipe, out, cache_dir):
    w, h, fps = recipe["w"], recipe["h"], recipe.get("fps", 25)
    with tempfile.TemporaryDirectory() as tmp:
        bg = render.render(recipe["bg"], w, h, cache_dir)
        sprites = [render.render(s["svg"], s["size"], s["size"], cache_dir) for s in recipe["sprites"]]

        raw = os.path.join(tmp, "raw.wav")
        sound.compose(recipe["sound"], raw, tmp)
        if "length" in recipe:
            length = float(recipe["length"])
        else:
            length = max(float(recipe["min_length"]), sound.duration(raw) + float(recipe.get("tail", 0.5)))
        frames = max(1, round(length * fps + 0.49))   # whole frames, never shorter than asked
        length = frames / fps
        track = os.path.join(tmp, "track.wav")
        sound.pad(raw, track, total=length)

        # Each picture is decoded once and repeated by the loop filter (cheaper than
        # looping the image input, which decodes it again for every frame).
        cmd = ["ffmpeg", "-v", "error", "-y", "-filter_complex_threads", "1", "-i", bg]
        for s in sprites:
            cmd += ["-i", s]
        cmd += ["-i", track]
        chain = [f"[0:v]loop=loop=-1:size=1,fps={fps}[b0]"]
        last = "b0"
        for i, s in enumerate(recipe["sprites"], start=1):
            enable = f":enable='gte(t,{s['from']})'" if s.get("from") else ""
            chain.append(f"[{i}:v]loop=loop=-1:size=1,fps={fps}[s{i}]")
            chain.append(f"[{last}][s{i}]overlay=x='{s['x']}':y='{s['y']}':eval=frame{enable}[v{i}]")
            last = f"v{i}"
        chain.append(f"[{last}]format=yuv420p[v]")
        cmd += ["-filter_complex", ";".join(chain), "-map", "[v]", "-map", f"{len(sprites) + 1}:a",
                "-t", f"{length:.4f}",
                "-c:v", "libx264", "-preset", "veryfast", "-crf", "27", "-tune", "animation",
                "-g", str(2 * fps), "-threads", "1", "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-b:a", "64k", "-ac", "1", "-ar", "44100",
                "-movflags", "+faststart", "-fflags", "+bitexact", "-flags", "+bitexact",
                "-map_metadata", "-1", os.path.join(tmp, "out.mp4")]
        sound.run(cmd)
        dst = f"{out}.{os.getpid()}.tmp"
        os.replace(os.path.join(tmp, "out.mp4"), dst)
        render.atomic_write_from(dst, out)


# ---- motions (top-left corner of a sprite of size s around a centre cx, cy) -----------

def still(cx, cy, s):
    return f"{cx - s / 2:.1f}", f"{cy - s / 2:.1f}"


def bob(cx, cy, s, amp=14, period=1.0, phase=0.0):
    return (f"{cx - s / 2:.1f}",
            f"{cy - s / 2:.1f}-{amp}*abs(sin(PI*(t/{period})+{phase}))")


def sway(cx, cy, s, amp=10, period=3.0, phase=0.0):
    return (f"{cx - s / 2:.1f}+{amp}*sin(2*PI*t/{period}+{phase})",
            f"{cy - s / 2:.1f}")


def breathe(cx, cy, s, amp=6, period=3.0):
    # Whole periods per loop clip, so the loop joins without a jump.
    return (f"{cx - s / 2:.1f}", f"{cy - s / 2:.1f}-{amp}*sin(2*PI*t/{period})")


def shake(cx, cy, s, amp=14):
    return (f"{cx - s / 2:.1f}+{amp}*sin(2*PI*t*3)*exp(-1.2*t)", f"{cy - s / 2:.1f}")


def drop_in(cx, cy, s, start=0.0, speed=900):
    """Falls from above the frame and stops at its place."""
    y = cy - s / 2
    return (f"{cx - s / 2:.1f}", f"max(-{s}, min({y:.1f}, {y:.1f}-{speed}*({start}+0.35-t)))")
