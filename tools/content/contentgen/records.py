"""Record files in the exact layout the app writes, so that a round trip is byte-identical.

A record is given as (root_name, fields), fields being a list of (name, value). Values:
  str, bool, int, float, Vec3, Node (a nested object: list of (name, value)),
  List(item_name, items).
"""

from dataclasses import dataclass
import math

BOM = "\ufeff"
DECLARATION = '<?xml version="1.0" encoding="utf-8"?>'
NAMESPACES = ('xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
              'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"')


@dataclass(frozen=True)
class Vec3:
    x: float
    y: float
    z: float


@dataclass(frozen=True)
class Node:
    fields: tuple


@dataclass(frozen=True)
class List:
    item: str
    items: tuple


def format_number(v):
    """Shortest form that reads back to the same value; whole numbers without a point;
    an exponent as E-05 / E+15 (two digits at least)."""
    if isinstance(v, bool):
        raise TypeError("bool is not a number here")
    if isinstance(v, int):
        return str(v)
    if not math.isfinite(v):
        raise ValueError("record numbers are finite")
    r = repr(float(v))
    if "e" in r:
        mant, exp = r.split("e")
        if mant.endswith(".0"):
            mant = mant[:-2]
        sign = "-" if exp.startswith("-") else "+"
        digits = exp.lstrip("+-").rjust(2, "0")
        return f"{mant}E{sign}{digits}"
    if r.endswith(".0"):
        r = r[:-2]
    return r


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _value_lines(name, value, level, out):
    pad = "  " * level
    if value is None:
        return  # a field that holds nothing is left out
    if isinstance(value, str):
        out.append(f"{pad}<{name} />" if value == "" else f"{pad}<{name}>{escape(value)}</{name}>")
    elif isinstance(value, bool):
        out.append(f"{pad}<{name}>{'true' if value else 'false'}</{name}>")
    elif isinstance(value, (int, float)):
        out.append(f"{pad}<{name}>{format_number(value)}</{name}>")
    elif isinstance(value, Vec3):
        out.append(f"{pad}<{name}>")
        for k in ("x", "y", "z"):
            _value_lines(k, float(getattr(value, k)), level + 1, out)
        out.append(f"{pad}</{name}>")
    elif isinstance(value, Node):
        out.append(f"{pad}<{name}>")
        for k, v in value.fields:
            _value_lines(k, v, level + 1, out)
        out.append(f"{pad}</{name}>")
    elif isinstance(value, List):
        if not value.items:
            out.append(f"{pad}<{name} />")
            return
        out.append(f"{pad}<{name}>")
        for it in value.items:
            _value_lines(value.item, it, level + 1, out)
        out.append(f"{pad}</{name}>")
    else:
        raise TypeError(f"cannot write {type(value).__name__} in a record")


def to_xml(root, fields):
    """The record as text, BOM included, no newline after the closing root tag."""
    out = [DECLARATION, f"<{root} {NAMESPACES}>"]
    for name, value in fields:
        _value_lines(name, value, 1, out)
    out.append(f"</{root}>")
    return BOM + "\n".join(out)


# ---- the four content records ----------------------------------------------------------

def game_selection_setup(title, actor):
    return to_xml("GameSelectionSetup", [("Title", title), ("Actor", actor)])


def _node(x, y):
    return Node((("X", int(x)), ("Y", int(y))))


def path_game_setup(objective, start, ends, positions, scales, lines):
    return to_xml("PathGameSetup", [
        ("Objective", objective),
        ("PathStart", _node(*start)),
        ("PathEnd", List("PathNode", tuple(_node(*e) for e in ends))),
        ("ImagePositions", List("Vector3", tuple(Vec3(*p) for p in positions))),
        ("ImageScales", List("Vector3", tuple(Vec3(*s) for s in scales))),
        ("MazeLines", List("string", tuple(lines))),
    ])


def _element(time, text):
    return Node((("DisplayTime", float(time)), ("Text", text)))


def memory_game_setup(question, options, correct):
    """question and options are (display_time, text); correct is 1-based."""
    return to_xml("MemoryGameSetup", [
        ("Question", _element(*question)),
        ("Options", List("MemoryGameElement", tuple(_element(*o) for o in options))),
        ("CorrectOptionNumber", int(correct)),
    ])


def shuffle_game_setup(objective, final_audio, options):
    """options are (file_name, correct)."""
    return to_xml("ShuffleGameSetup", [
        ("Objective", objective),
        ("FinalAudio", final_audio),
        ("Options", List("ShuffleOption", tuple(
            Node((("FileName", f), ("Correct", bool(c)))) for f, c in options))),
    ])
