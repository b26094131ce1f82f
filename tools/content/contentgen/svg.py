"""A tiny SVG builder: shapes as strings, a document wraps them.

Pictures are drawn in their own viewBox (items use 512 x 512) with thick dark outlines,
the way a picture book draws them.
"""

import math

INK = "#3b2a20"       # outline colour: a warm near-black reads softer than pure black
STROKE = 10           # outline width in a 512 box
FONT = "Comic Neue"


def _num(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def _attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        name = k.rstrip("_").replace("_", "-")
        out.append(f'{name}="{_num(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def _style(fill, stroke, sw, extra):
    kw = {"fill": fill if fill is not None else "none"}
    if stroke:
        kw.update(stroke=stroke, stroke_width=sw, stroke_linejoin="round", stroke_linecap="round")
    kw.update(extra)
    return kw


def circle(cx, cy, r, fill, stroke=INK, sw=STROKE, **kw):
    return f"<circle {_attrs(dict(cx=cx, cy=cy, r=r, **_style(fill, stroke, sw, kw)))}/>"


def ellipse(cx, cy, rx, ry, fill, stroke=INK, sw=STROKE, **kw):
    return f"<ellipse {_attrs(dict(cx=cx, cy=cy, rx=rx, ry=ry, **_style(fill, stroke, sw, kw)))}/>"


def rect(x, y, w, h, fill, rx=0, stroke=INK, sw=STROKE, **kw):
    return f"<rect {_attrs(dict(x=x, y=y, width=w, height=h, rx=rx or None, **_style(fill, stroke, sw, kw)))}/>"


def path(d, fill, stroke=INK, sw=STROKE, **kw):
    return f"<path {_attrs(dict(d=d, **_style(fill, stroke, sw, kw)))}/>"


def polygon(points, fill, stroke=INK, sw=STROKE, **kw):
    pts = " ".join(f"{_num(float(x))},{_num(float(y))}" for x, y in points)
    return f"<polygon {_attrs(dict(points=pts, **_style(fill, stroke, sw, kw)))}/>"


def line(x1, y1, x2, y2, stroke=INK, sw=STROKE, **kw):
    return path(f"M{_num(x1)} {_num(y1)} L{_num(x2)} {_num(y2)}", None, stroke, sw, **kw)


def polyline(points, stroke=INK, sw=STROKE, **kw):
    d = "M" + " L".join(f"{_num(float(x))} {_num(float(y))}" for x, y in points)
    return path(d, None, stroke, sw, **kw)


def text(x, y, s, size, fill="#ffffff", stroke=None, sw=0, weight="bold", anchor="middle", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    kw = dict(x=x, y=y, font_family=FONT, font_size=size, font_weight=weight,
              text_anchor=anchor, fill=fill, **kw)
    if stroke:
        # Outline behind the letters keeps them readable on any background.
        kw.update(stroke=stroke, stroke_width=sw, stroke_linejoin="round", paint_order="stroke")
    return f"<text {_attrs(kw)}>{s}</text>"


def group(*children, transform=None, opacity=None):
    return f"<g {_attrs(dict(transform=transform, opacity=opacity))}>" + "".join(children) + "</g>"


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90.0, round_frac=0.22):
    """A star with rounded tips and notches: friendlier than sharp points."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    m = len(pts)
    d = []
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_frac, p1[1] + (p0[1] - p1[1]) * round_frac)
        b = (p1[0] + (p2[0] - p1[0]) * round_frac, p1[1] + (p2[1] - p1[1]) * round_frac)
        d.append(("M" if i == 0 else "L") + f"{a[0]:.1f} {a[1]:.1f}")
        d.append(f"Q{p1[0]:.1f} {p1[1]:.1f} {b[0]:.1f} {b[1]:.1f}")
    return " ".join(d) + " Z"


def eye(cx, cy, r=22, look=(0, 0)):
    """A cartoon eye: white, big pupil, shine dot."""
    return (circle(cx, cy, r, "#ffffff", sw=6)
            + circle(cx + look[0] * r * 0.3, cy + look[1] * r * 0.3, r * 0.55, INK, stroke=None)
            + circle(cx + look[0] * r * 0.3 + r * 0.2, cy + look[1] * r * 0.3 - r * 0.22, r * 0.18, "#ffffff", stroke=None))


def dot_eye(cx, cy, r=13):
    return circle(cx, cy, r, INK, stroke=None) + circle(cx + r * 0.35, cy - r * 0.35, r * 0.35, "#ffffff", stroke=None)


def smile(cx, cy, w=50, depth=22, sw=8):
    return path(f"M{cx - w / 2} {cy} Q{cx} {cy + depth * 2} {cx + w / 2} {cy}", None, sw=sw)


def cheeks(cx1, cx2, cy, r=16, colour="#ff9aa8"):
    return circle(cx1, cy, r, colour, stroke=None, opacity=0.7) + circle(cx2, cy, r, colour, stroke=None, opacity=0.7)


def linear_gradient(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return (f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>')


def document(width, height, body, view=None, defs=""):
    vb = view or (0, 0, width, height)
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{" ".join(_num(v) for v in vb)}">{d}{body}</svg>')
