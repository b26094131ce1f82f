"""Playing the grown-up at the parent gate in a headless script. The gate names, in the log
line "Parent gate open:", the touches that pass it; a script cannot read its own log, so the
script is played up to each gate, the touches read, and played again with them: headless
runs keep seed 1 and the virtual clock, so the run repeats itself up to there.

In a script, a line "{gate}" stands for the touches that pass the gate opened just before,
and "{wrong}" for one touch on a key that fails it."""
import re

GATE_LINE = re.compile(r"Parent gate open: (.+?); touches ((?:\d+,\d+ ?)+)")
KEYS = [f"{776 + 184 * (s % 3)},{730 - 184 * (s // 3)}" for s in range(9)] + ["960,178"]


def gate_touches(log):
    """The passing touches of every gate opened, in order, each as "x,y" strings."""
    return [m.group(2).split() for m in GATE_LINE.finditer(log)]


def _taps(points, gap):
    return "\n".join(f"+{gap} tap {p.replace(',', ' ')}" for p in points)


def _fill(parts, kinds, known, gap):
    out = parts[0]
    for kind, touches, part in zip(kinds, known, parts[1:]):
        if kind == "{gate}":
            out += _taps(touches, gap)
        else:
            out += _taps([next(k for k in KEYS if k != touches[0])], gap)
        out += part
    return out


def resolve(script, run, gap=0.25):
    """The script with its placeholders filled in; run(script_text) -> log plays a probe."""
    pieces = re.split(r"(\{gate\}|\{wrong\})", script)
    parts, kinds = pieces[0::2], pieces[1::2]
    known = []
    for i in range(len(kinds)):
        probe = _fill(parts[: i + 1], kinds[:i], known, gap) + "\n+0.5 quit\n"
        opened = gate_touches(run(probe))
        if not opened:
            raise RuntimeError(f"no gate open before placeholder {i + 1}")
        known.append(opened[-1])
    return _fill(parts, kinds, known, gap)
