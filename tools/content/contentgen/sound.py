"""Narration (espeak-ng, European Portuguese), effects and music (sox synth), encoding.

Everything is written at 44.1 kHz mono. Ogg files are encoded by ffmpeg in bit-exact mode
so that the same input always gives the same bytes (sox would stamp a random stream id).
"""

import os
import subprocess
import tempfile

RATE = 44100
VOICE = "pt+f3"        # European Portuguese, a lighter voice
SPEED = 150            # words per minute: slow enough for small children
PITCH = 60
TIMEOUT = 300         # seconds for one tool run


def run(cmd):
    cmd = [str(c) for c in cmd]
    # A tool that hangs (sox reads a zero length as "forever") fails the task, not the build.
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=TIMEOUT)
    if r.returncode:
        raise RuntimeError(f"{cmd[0]} failed ({r.returncode}): {r.stderr.strip()[-800:]}\n  {' '.join(cmd)[:600]}")


def _sox(*args):
    # -R seeds sox's random numbers (pluck, noise) and -D turns dither off: same input,
    # same bytes.
    run(["sox", "-V1", "-R", "-D", *args])


def duration(wav):
    out = subprocess.run(["soxi", "-D", str(wav)], check=True, capture_output=True, text=True)
    return float(out.stdout.strip())


def narrate_wav(text, out, voice=VOICE, speed=SPEED, pitch=PITCH):
    """One espeak call; the result is levelled and resampled for mixing."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        run(["espeak-ng", "-v", voice, "-s", speed, "-p", pitch, "-g", 2, "-w", raw, text])
        # espeak leaves silence at both ends; trim it so narrations follow cues closely.
        _sox(raw, "-r", RATE, "-c", 1, out, "silence", "1", "0.01", "0.2%", "reverse",
             "silence", "1", "0.01", "0.2%", "reverse", "gain", "-n", "-2", "pad", "0.05", "0.1")


def encode_ogg(wav, out, quality=3):
    run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", quality, "-ac", 1,
         "-fflags", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1", out])


# ---- synthesis -------------------------------------------------------------------------

def sequence(out, segments):
    """Concatenated synth segments: each (seconds, [tones], [extra effects]).

    A tone is a sox synth tone such as "pluck C5"; no tones means silence."""
    # sox takes a zero duration as endless: drop empty segments.
    segments = [s for s in segments if s[0] > 0]
    if not segments:
        raise ValueError("a sound of no length")
    args = ["-n", "-r", RATE, "-c", 1, out]
    for i, (secs, tones, extra) in enumerate(segments):
        if i:
            args.append(":")
        # sox keeps the channel count of the first segment for the rest of the chain, so
        # every segment makes three channels and mixes them down.
        silent = not tones
        tones = (list(tones) or ["sine 1"])[:3]
        tones += [tones[-1]] * (3 - len(tones))
        args += ["synth", f"{secs:.4f}"]
        for t in tones:
            args += t.split()
        args += ["remix", "1-3"]
        if silent:
            args += ["vol", "0"]
        args += list(extra)
    _sox(*args)


def mix(out, parts, normalise=-1.0):
    """parts: (wav, volume). Lengths may differ; the longest sets the length."""
    args = ["-m"]
    for wav, vol in parts:
        args += ["-v", f"{vol}", wav]
    args += [out, "gain", "-n", f"{normalise}"]
    _sox(*args)


def concat(out, wavs, normalise=-1.0):
    _sox(*wavs, out, "gain", "-n", f"{normalise}")


def pad(inp, out, before=0.0, total=None):
    eff = ["pad", f"{before:.3f}", "0"]
    if total is not None:
        eff += ["pad", "0", f"{max(total, 0):.3f}", "trim", "0", f"{total:.3f}"]
    _sox(inp, out, *eff)


def _note(secs, tone, vol=1.0, fade=0.05):
    return (secs, [tone], ["fade", "0", f"{secs:.4f}", f"{min(fade, secs):.4f}", "vol", f"{vol}"])


def effect(name, out):
    """Short effects, levelled to -3 dB. Gentle on purpose: the error sound must not scare."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "fx.wav")
        _effect(name, raw)
        _sox(raw, out, "gain", "-n", "-3")


def _effect(name, out):
    if name == "correct":
        sequence(out, [_note(0.09, "pluck E6", 0.8), _note(0.30, "pluck A6", 0.9, 0.2)])
    elif name == "error":
        sequence(out, [(0.45, ["triangle 330:180"], ["fade", "0.02", "0.45", "0.2", "vol", "0.7"])])
    elif name == "victory":
        sequence(out, [_note(0.12, "pluck C5"), _note(0.12, "pluck E5"), _note(0.12, "pluck G5"),
                       (0.8, ["pluck C6", "pluck E5", "pluck G5"], ["fade", "0", "0.8", "0.5"])])
    elif name == "cheer":
        sequence(out, [(1.4, ["pinknoise"], ["tremolo", "16", "80", "highpass", "600",
                                              "fade", "0.15", "1.4", "0.7", "vol", "0.5"])])
    elif name == "fanfare":
        sequence(out, [_note(0.15, "pluck G4"), _note(0.15, "pluck C5"), _note(0.15, "pluck E5"),
                       (0.7, ["pluck G5", "pluck C5", "pluck E5"], ["fade", "0", "0.7", "0.4"])])
    elif name == "soft_down":
        sequence(out, [_note(0.18, "pluck E5", 0.6), _note(0.35, "pluck C5", 0.6, 0.25)])
    elif name == "tap":
        # Every press: short and light, heard at once and never tiring.
        sequence(out, [_note(0.06, "pluck A5", 0.5, 0.04)])
    elif name == "not_yet":
        # A refused touch: two low soft notes, a "hm-hm", never a buzz.
        sequence(out, [_note(0.12, "sine G3", 0.35, 0.06), _note(0.16, "sine G3", 0.3, 0.1)])
    elif name == "jingle":
        sequence(out, [_note(0.1, "pluck C5"), _note(0.1, "pluck D5"), _note(0.1, "pluck E5"),
                       _note(0.1, "pluck G5"), (0.6, ["pluck C6", "pluck G5"], ["fade", "0", "0.6", "0.4"])])
    else:
        raise KeyError(name)


# ---- the theme tune --------------------------------------------------------------------

EIGHTH = 0.25            # 120 beats a minute
CHORDS = ["C", "G", "Am", "G", "C", "F", "G", "C", "F", "C", "G", "C"]
CHORD_NOTES = {"C": ("C4", "E4", "G4"), "G": ("G3", "B3", "D4"), "Am": ("A3", "C4", "E4"),
               "F": ("F3", "A3", "C4")}
BASS = {"C": ("C2", "G2"), "G": ("G2", "D3"), "Am": ("A2", "E3"), "F": ("F2", "C3")}
MELODY = [  # (note, eighths) per bar, eight eighths a bar
    [("C5", 1), ("E5", 1), ("G5", 2), ("E5", 1), ("G5", 1), ("A5", 2)],
    [("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("B4", 2), ("G4", 2)],
    [("A4", 1), ("C5", 1), ("E5", 2), ("C5", 1), ("E5", 1), ("A5", 2)],
    [("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("D5", 4)],
    [("C5", 1), ("E5", 1), ("G5", 2), ("E5", 1), ("G5", 1), ("C6", 2)],
    [("A5", 1), ("G5", 1), ("F5", 1), ("A5", 1), ("G5", 2), ("F5", 2)],
    [("E5", 1), ("D5", 1), ("E5", 1), ("F5", 1), ("G5", 2), ("B4", 2)],
    [("C5", 2), ("E5", 2), ("C5", 4)],
    [("F5", 1), ("F5", 1), ("A5", 2), ("F5", 1), ("A5", 1), ("C6", 2)],
    [("G5", 1), ("E5", 1), ("G5", 2), ("E5", 1), ("C5", 1), ("E5", 2)],
    [("D5", 1), ("F5", 1), ("A5", 2), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1)],
    [("C5", 2), ("G4", 2), ("C5", 4)],
]


def theme_song(out_wav):
    """A 24 s loop: lead, bass, soft chords and a light beat; it ends where it starts."""
    with tempfile.TemporaryDirectory() as tmp:
        lead, bass, pad_, drums = (os.path.join(tmp, n + ".wav") for n in ("lead", "bass", "pad", "drums"))
        sequence(lead, [_note(n * EIGHTH, f"pluck {p}", 0.9, 0.08 if n == 1 else 0.3)
                        for bar in MELODY for p, n in bar])
        segs = []
        for ch in CHORDS:
            root, fifth = BASS[ch]
            for p in (root, fifth, root, fifth):
                segs.append(_note(2 * EIGHTH, f"triangle {p}", 0.9, 0.15))
        sequence(bass, segs)
        sequence(pad_, [(8 * EIGHTH, [f"sine {p}" for p in CHORD_NOTES[ch]],
                         ["fade", "0.1", f"{8 * EIGHTH}", "0.3", "vol", "0.6"]) for ch in CHORDS])
        beat = []
        for _ in CHORDS:
            for k in range(8):
                if k % 4 == 0:
                    beat.append((EIGHTH, ["sine 140:45"], ["fade", "0", f"{EIGHTH}", "0.15", "vol", "0.9"]))
                elif k % 2 == 1:
                    beat.append((EIGHTH, ["whitenoise"], ["highpass", "7000", "fade", "0", f"{EIGHTH}",
                                                          f"{EIGHTH - 0.03}", "vol", "0.25"]))
                else:
                    beat.append((EIGHTH, [], []))
        sequence(drums, beat)
        mix(out_wav, [(lead, 0.5), (bass, 0.45), (pad_, 0.12), (drums, 0.35)], -1.5)


# ---- recipes ---------------------------------------------------------------------------

def compose(recipe, out, tmp, cues=None, at=0.0):
    """Render a sound recipe (plain data, so it can be fingerprinted) into a wav:
      {"narr": text}                  one narration
      {"fx": name} / {"theme": 1}     an effect / the theme tune
      {"silence": seconds}
      {"seq": [recipe, ...]}          one after the other
      {"mix": [[recipe, volume, delay], ...]}
      {"fit": recipe, "delay": s, "length": s}   placed at delay, cut or padded to length
    With a cues list, each narration adds (start, end, text) to it, in seconds from at.
    """
    def part():
        fd, name = tempfile.mkstemp(suffix=".wav", dir=tmp)
        os.close(fd)
        return name

    if "narr" in recipe:
        narrate_wav(recipe["narr"], out, recipe.get("voice", VOICE))
        if cues is not None:
            cues.append((at, at + duration(out), recipe["narr"]))
    elif "fx" in recipe:
        effect(recipe["fx"], out)
    elif "theme" in recipe:
        theme_song(out)
    elif "silence" in recipe:
        sequence(out, [(max(float(recipe["silence"]), 0.001), [], [])])
    elif "seq" in recipe:
        wavs = []
        t = at
        for r in recipe["seq"]:
            wavs.append(part())
            compose(r, wavs[-1], tmp, cues, t)
            if cues is not None:
                t += duration(wavs[-1])
        concat(out, wavs, recipe.get("gain", -1.0))
    elif "mix" in recipe:
        parts = []
        for r, vol, delay in recipe["mix"]:
            a, b = part(), part()
            compose(r, a, tmp, cues, at + delay)
            pad(a, b, before=delay)
            parts.append((b, vol))
        mix(out, parts, recipe.get("gain", -1.0))
    elif "fit" in recipe:
        a = part()
        n = len(cues) if cues is not None else 0
        compose(recipe["fit"], a, tmp, cues, at + recipe.get("delay", 0.0))
        pad(a, out, before=recipe.get("delay", 0.0), total=recipe["length"])
        if cues is not None:  # what the cut leaves of them
            end = at + recipe["length"]
            cues[n:] = [(b, min(e, end), x) for b, e, x in cues[n:] if b < end]
    else:
        raise KeyError(f"unknown sound recipe {sorted(recipe)}")


def audio(recipe, out):
    """An audio resource: recipe {"sound": ..., "format": "ogg" | "wav"}."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "out.wav")
        compose(recipe["sound"], wav, tmp)
        most = recipe.get("max_seconds")
        if most and duration(wav) > most:
            raise ValueError(f"sound lasts {duration(wav):.2f} s, more than its {most} s")
        dst = f"{out}.{os.getpid()}.tmp"
        if recipe["format"] == "ogg":
            encode_ogg(wav, dst + ".ogg")
            os.replace(dst + ".ogg", out)
        else:
            _sox(wav, "-b", 16, "-t", "wav", dst)
            os.replace(dst, out)


# ---- captions ----------------------------------------------------------------------------

def _stamp(t):
    ms = int(round(max(t, 0.0) * 1000))
    return f"{ms // 3600000:02d}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d}.{ms % 1000:03d}"


def caption_text(cues):
    """A WebVTT file: one cue per spoken line, at the times the line is heard."""
    out = ["WEBVTT", ""]
    for start, end, line in cues:
        line = line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        out += [f"{_stamp(start)} --> {_stamp(end)}", line, ""]
    return "\n".join(out)


def captions(recipe, out):
    """The caption file of a sound recipe {"sound": ...}: its narrations, timed."""
    with tempfile.TemporaryDirectory() as tmp:
        cues = []
        compose(recipe["sound"], os.path.join(tmp, "out.wav"), tmp, cues)
    cues.sort()
    for (_, end, a), (start, _, b) in zip(cues, cues[1:]):
        if start < end:  # two voices at once: the slots of the recipe are too short
            raise ValueError(f"spoken lines overlap: {a!r} until {end:.2f} s, {b!r} from {start:.2f} s")
    dst = f"{out}.{os.getpid()}.tmp"
    with open(dst, "w", encoding="utf-8", newline="") as f:
        f.write(caption_text(cues))
    os.replace(dst, out)


def has_narration(recipe):
    if isinstance(recipe, dict):
        return "narr" in recipe or any(has_narration(v) for v in recipe.values())
    if isinstance(recipe, list):
        return any(has_narration(v) for v in recipe)
    return False
