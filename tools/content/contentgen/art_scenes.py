"""Large pictures: backgrounds, hosts, week pictures, programme pages, diploma, logos.

Functions return (svg_text, width, height). Backgrounds are 960 x 540 (the 1920 x 1080
design scaled by half) and keep the middle calm, where screens put their widgets.
"""

import math
import random

from .svg import (INK, circle, ellipse, rect, path, polygon, line, group, text, eye, dot_eye,
                  smile, cheeks, rounded_star_path, linear_gradient, document)
from .art_items import ITEMS, GREEN, DGREEN, RED, ORANGE, YELLOW, BLUE, PURPLE, PINK, WHITE, BROWN, CREAM

W, H = 960, 540


def _doc(w, h, body, defs=""):
    return document(w, h, body, defs=defs), w, h


def embed(item_name, x, y, size, rot=0):
    """Place a library item (512 box) centred at x, y with the given size."""
    s = size / 512
    t = f"translate({x - size / 2:.1f} {y - size / 2:.1f}) scale({s:.4f})"
    if rot:
        t = f"rotate({rot} {x} {y}) " + t
    return group(ITEMS[item_name].draw(), transform=t)


# ---- scenery ---------------------------------------------------------------------------

THEMES = {
    # sky top, sky bottom, far hill, near hill, ground decoration
    "meadow": ("#7cc8ff", "#d6f0ff", "#8fd46a", "#5cb85c", "flowers"),
    # Grounds stay darker than the maze's cream corridors, so the paths stand out.
    "beach": ("#6ec6ff", "#e0f5ff", "#4fb3e8", "#e9b949", "shells"),
    "forest": ("#8fd3ff", "#e3f6ff", "#5aa85a", "#3f8f46", "trees"),
    "farm": ("#86cfff", "#e6f7ff", "#b8dd6a", "#8cc63f", "fence"),
    "snow": ("#a9dcff", "#e8f5ff", "#c9e2f3", "#a9cfe8", "snow"),
    "sunset": ("#ffb26b", "#ffe0b8", "#d08bd6", "#a86bc9", "flowers"),
    "garden": ("#9ad8ff", "#eefaff", "#a5e07a", "#6cc24a", "bushes"),
    "sea": ("#7fd0ff", "#e6f8ff", "#3aa0e0", "#2b86cc", "waves"),
    "party": ("#ffd6e8", "#fff5d6", "#ffc1dc", "#ffadd0", "confetti"),
    "space": ("#4a5fc1", "#8fa2f0", "#6f7fd8", "#5565c4", "stars"),
}


def _hill(y0, amp, phase, colour, w=W, h=H, waves=1.5, stroke=True):
    pts = []
    for i in range(0, 41):
        x = w * i / 40
        y = y0 - amp * math.sin(phase + waves * 2 * math.pi * i / 40)
        pts.append(f"L{x:.1f} {y:.1f}")
    d = f"M0 {h} " + " ".join(pts) + f" L{w} {h} Z"
    return path(d, colour, INK if stroke else None, 5)


def _cloud(x, y, s):
    return group(
        "".join(circle(x + dx * s, y + dy * s, r * s + 3, INK, stroke=None, opacity=0.25)
                for dx, dy, r in [(-40, 5, 30), (0, -10, 40), (42, 4, 30)]),
        "".join(circle(x + dx * s, y + dy * s, r * s, WHITE, stroke=None)
                for dx, dy, r in [(-40, 5, 30), (0, -10, 40), (42, 4, 30), (0, 14, 30)]))


def _sun(x, y, r):
    rays = "".join(
        line(x + (r + 10) * math.cos(a), y + (r + 10) * math.sin(a),
             x + (r + 34) * math.cos(a), y + (r + 34) * math.sin(a), "#ffb400", 10)
        for a in (i * math.pi / 6 for i in range(12)))
    return rays + circle(x, y, r, YELLOW, "#f0a000", 6)


def _decorations(kind, rng, ground_y):
    out = []
    if kind == "flowers":
        for _ in range(14):
            x = rng.choice([rng.uniform(15, 95), rng.uniform(865, 945)])
            y = rng.uniform(ground_y + 30, H - 15)
            c = rng.choice([PINK, YELLOW, "#ff6b6b", "#b388ff", WHITE])
            out.append("".join(circle(x + 9 * math.cos(a), y + 9 * math.sin(a), 7, c, INK, 2.5)
                               for a in (i * math.pi * 2 / 5 for i in range(5))))
            out.append(circle(x, y, 5, "#ffb400", INK, 2))
    elif kind == "shells":
        for _ in range(8):
            x = rng.choice([rng.uniform(20, 90), rng.uniform(870, 940)])
            y = rng.uniform(ground_y + 40, H - 20)
            out.append(path(f"M{x - 14:.0f} {y:.0f} Q{x:.0f} {y - 26:.0f} {x + 14:.0f} {y:.0f} Z", "#ffb3a7", INK, 3))
    elif kind in ("trees", "bushes"):
        for x in (40, 95, 865, 920):
            y = ground_y + rng.uniform(-10, 30)
            if kind == "trees":
                out.append(rect(x - 7, y - 10, 14, 50, BROWN, stroke=INK, sw=3))
                out.append(polygon([(x - 34, y), (x, y - 80), (x + 34, y)], DGREEN, INK, 4))
                out.append(polygon([(x - 28, y - 35), (x, y - 105), (x + 28, y - 35)], DGREEN, INK, 4))
            else:
                out.append(circle(x, y + 20, 30, "#4caf50", INK, 4))
                out.append(circle(x + 5, y + 8, 5, "#ff6b6b", stroke=None))
    elif kind == "fence":
        y = ground_y + 5
        for x in list(range(10, 110, 24)) + list(range(858, 960, 24)):
            out.append(rect(x, y - 40, 14, 55, "#e9c48a", rx=3, stroke=INK, sw=3))
        out.append(rect(0, y - 28, 110, 9, "#e9c48a", stroke=INK, sw=3))
        out.append(rect(850, y - 28, 110, 9, "#e9c48a", stroke=INK, sw=3))
    elif kind == "snow":
        for _ in range(40):
            out.append(circle(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(2, 5), WHITE, stroke=None, opacity=0.9))
    elif kind == "waves":
        for y in (ground_y + 40, ground_y + 85):
            d = "M0 %d " % y + " ".join(f"Q{x + 20} {y - 10} {x + 40} {y}" for x in range(0, W, 40))
            out.append(path(d, None, "#9fe0ff", 5))
    elif kind == "confetti":
        for _ in range(45):
            x, y = rng.uniform(0, W), rng.uniform(0, H)
            c = rng.choice([RED, YELLOW, BLUE, GREEN, PURPLE, ORANGE])
            out.append(rect(x, y, 10, 5, c, rx=2, stroke=None, transform=f"rotate({rng.randint(0, 180)} {x:.0f} {y:.0f})"))
    elif kind == "stars":
        for _ in range(30):
            x, y = rng.uniform(0, W), rng.uniform(0, 200)
            out.append(path(rounded_star_path(x, y, rng.uniform(5, 10), 3), "#fff7b0", stroke=None))
    return "".join(out)


def scenery(theme, seed, w=W, h=H, sun=True):
    """A bright landscape: sky, hills, a few clouds and small things at the edges."""
    sky0, sky1, far, near, deco = THEMES[theme]
    rng = random.Random(seed)
    defs = linear_gradient("sky", [(0, sky0), (1, sky1)])
    parts = [rect(0, 0, w, h, "url(#sky)", stroke=None)]
    if theme == "space":
        parts.append(circle(820, 90, 45, "#fff1a8", INK, 5))
    elif sun:
        parts.append(_sun(rng.choice([90, 870]), 85, 42))
    for _ in range(3):
        parts.append(_cloud(rng.uniform(200, 760), rng.uniform(45, 140), rng.uniform(0.6, 0.9)))
    ground = h * 0.62
    parts.append(_hill(ground - 20, 22, rng.uniform(0, 6), far))
    parts.append(_hill(ground + 40, 14, rng.uniform(0, 6), near, waves=1.0))
    parts.append(_decorations(deco, rng, ground + 40))
    return document(w, h, "".join(parts), defs=defs), w, h


SCREEN_BACKGROUNDS = {
    "home": ("meadow", 11), "weeks": ("garden", 12), "games": ("farm", 13),
    "program": ("party", 14), "memory": ("sea", 15), "shuffle": ("sunset", 16),
}


def panorama():
    """The look-around corner: four landscapes of the programme's world in a row, wide
    enough to turn around in, with animals and things to find along the ground. The hills
    meet at the same height at every seam, the last one included, so the row wraps."""
    seg_w, h = 960, 1620
    body, defs = [], []
    rng = random.Random(35)
    for i, theme in enumerate(["meadow", "farm", "sea", "garden"]):
        sky0, sky1, far, near, _ = THEMES[theme]
        defs.append(linear_gradient(f"psky{i}", [(0, sky0), (1, sky1)]))
        seg = [rect(0, 0, seg_w, h, f"url(#psky{i})", stroke=None)]
        if i % 2 == 0:
            seg.append(_sun(rng.uniform(200, 760), 160, 60))
        for _ in range(3):
            seg.append(_cloud(rng.uniform(120, 840), rng.uniform(220, 520), rng.uniform(0.8, 1.2)))
        seg.append(_hill(h * 0.58, 40, 0, far, seg_w, h, waves=2))
        seg.append(_hill(h * 0.66, 24, 0, near, seg_w, h, waves=1))
        body.append(group("".join(seg), transform=f"translate({i * seg_w} 0)"))
    names = sorted(ITEMS)
    for k in range(14):
        x = 140 + k * (4 * seg_w - 280) / 13 + rng.uniform(-60, 60)
        y = rng.uniform(h * 0.74, h * 0.9)
        body.append(embed(names[(k * 7) % len(names)], x, y, rng.uniform(170, 250)))
    return document(1920, 810, "".join(body), view=(0, 0, 4 * seg_w, h), defs="".join(defs)), 1920, 810


def screen_background(name):
    theme, seed = SCREEN_BACKGROUNDS[name]
    return scenery(theme, seed)


# ---- hosts -----------------------------------------------------------------------------

HOSTS = {
    # skin, hair, shirt, hair style, extra
    "host_ana": ("#ffd9b8", "#c0591b", PURPLE, "pigtails", None),
    "host_rui": ("#f1c27d", "#2d2019", BLUE, "short", "cap"),
    "host_bia": ("#a86b45", "#2a1a12", YELLOW, "curly", None),
    "host_leo": ("#ffe0c7", "#d9531e", GREEN, "short", "glasses"),
    "host_sara": ("#f5cfa8", "#f2c14e", PINK, "long", "bow"),
}


def host(name):
    skin, hair, shirt, style, extra = HOSTS[name]
    p = []
    p.append(rect(0, 0, 512, 512, WHITE, rx=0, stroke=None, opacity=0))
    # body
    p.append(path("M96 512 Q100 400 180 385 L332 385 Q412 400 416 512 Z", shirt))
    p.append(path("M215 385 Q256 430 297 385", None, INK, 8))
    if style == "long":
        p.append(path("M130 230 Q120 420 175 440 L337 440 Q392 420 382 230 Z", hair))
    if style == "pigtails":
        p.append(circle(118, 260, 52, hair))
        p.append(circle(394, 260, 52, hair))
    if style == "curly":
        p.append("".join(circle(256 + 140 * math.cos(a), 220 + 130 * math.sin(a), 48, hair)
                         for a in (i * math.pi / 6 for i in range(12))))
    p.append(rect(226, 330, 60, 70, skin, rx=20))
    # ears and head
    p.append(circle(140, 245, 30, skin))
    p.append(circle(372, 245, 30, skin))
    p.append(ellipse(256, 235, 120, 130, skin))
    # hair on top
    if style in ("short", "pigtails", "long"):
        p.append(path("M136 230 Q130 100 256 95 Q382 100 376 230 Q350 160 300 150 Q260 190 180 170 "
                      "Q150 190 136 230 Z", hair))
    if style == "curly":
        p.append("".join(circle(180 + i * 38, 130 + (i % 2) * 12, 34, hair, stroke=None) for i in range(5)))
    # face
    p.append(eye(210, 240, 24))
    p.append(eye(302, 240, 24))
    p.append(cheeks(185, 327, 290, 20, "#ff8a8a"))
    p.append(path("M210 305 Q256 350 302 305 Q256 320 210 305 Z", "#ffffff", INK, 7))
    p.append(path("M246 262 Q256 282 266 262", None, INK, 6))
    if extra == "glasses":
        p.append(circle(210, 240, 36, None, INK, 8) + circle(302, 240, 36, None, INK, 8)
                 + line(246, 240, 266, 240, INK, 8))
    if extra == "cap":
        p.append(path("M140 170 Q150 80 256 80 Q362 80 372 170 Z", RED))
        p.append(path("M300 160 Q420 150 440 180 Q380 190 300 180 Z", RED))
    if extra == "bow":
        p.append(path("M330 110 L300 90 L300 140 Z M330 110 L360 90 L360 140 Z", RED))
        p.append(circle(330, 115, 12, RED))
    return _doc(512, 512, "".join(p))


# ---- week picture ----------------------------------------------------------------------

def week_picture(theme, character, goal, size=256):
    """The week tile's picture, as wide as the tile's window (390 x 250) so it fills it."""
    sky0, sky1, far, near, _ = THEMES[theme]
    defs = linear_gradient("wsky", [(0, sky0), (1, sky1)])
    body = "".join([
        rect(0, 0, 800, 512, "url(#wsky)", stroke=None),
        ellipse(400, 570, 640, 180, near, INK, 8),
        embed(goal, 540, 330, 200),
        embed(character, 330, 300, 320),
    ])
    width = round(size * 800 / 512)
    svg = document(width, size, body, view=(0, 0, 800, 512), defs=defs)
    return svg, width, size


# ---- programme pages, diploma, logos ---------------------------------------------------

def _big_text(x, y, s, size, fill=WHITE, stroke="#3b2a20", sw=10):
    return text(x, y, s, size, fill=fill, stroke=stroke, sw=sw)


PROGRAM_PAGES = [
    ("O programa", ["Todas as semanas, um episódio novo", "com os teus amigos!"], "hosts"),
    ("Três jogos", ["Em cada semana: o quiz, o labirinto", "e o jogo das imagens."], "games"),
    ("Ganha estrelas", ["Cada jogo completo acende", "uma estrela da semana."], "stars"),
    ("O diploma", ["Completa as 52 semanas", "e recebe o teu diploma!"], "diploma"),
]


def program_page(n):
    title, lines, art = PROGRAM_PAGES[n - 1]
    svg, _, _ = scenery(["meadow", "farm", "garden", "party"][n - 1], 40 + n)
    body = [svg[svg.index(">") + 1:-len("</svg>")]]
    body.append(rect(90, 40, 780, 250, WHITE, rx=40, stroke="#d7e1ec", sw=6, opacity=0.92))
    body.append(_big_text(480, 130, title.upper(), 72, fill="#ff7a00"))
    for i, s in enumerate(lines):
        body.append(text(480, 200 + i * 56, s, 44, fill="#3b2a20"))
    if art == "hosts":
        for i, h in enumerate(HOSTS):
            body.append(group(host(h)[0], transform=f"translate({120 + i * 150} 320) scale(0.38)"))
    elif art == "games":
        # The quiz, the maze and the picture game, one badge each.
        for i in range(3):
            body.append(circle(260 + i * 220, 420, 95, WHITE, INK, 8))
        body.append(text(260, 465, "?", 130, fill="#ff9800", stroke=INK, sw=8))
        maze = "M420 370 L420 400 L460 400 L460 440 L500 440 L500 470 M440 370 L480 370 L480 420 L520 420"
        body.append(path(maze, None, "#f0c36a", 16))
        body.append(circle(420, 370, 10, GREEN, INK, 4) + circle(500, 470, 10, PURPLE, INK, 4))
        for k, it in enumerate(["cat", "apple", "car", "sun"]):
            body.append(embed(it, 650 + (k % 2) * 58, 392 + (k // 2) * 58, 56))
    elif art == "stars":
        for i in range(3):
            body.append(path(rounded_star_path(300 + i * 180, 420, 90, 40), YELLOW if i < 2 else "#d3e0f0",
                             "#c77800" if i < 2 else "#7d9cc4", 10))
    else:
        body.append(rect(330, 320, 300, 200, CREAM, rx=20, stroke="#c79a3b", sw=10))
        body.append(text(480, 400, "DIPLOMA", 48, fill="#b5651d"))
        body.append(path(rounded_star_path(480, 465, 36, 16), YELLOW, "#c77800", 6))
    return document(W, H, "".join(body)), W, H


def diploma():
    w, h = 960, 640
    body = [
        rect(0, 0, w, h, "#fff8e1", stroke=None),
        rect(24, 24, w - 48, h - 48, None, rx=30, stroke="#e0a82e", sw=16),
        rect(46, 46, w - 92, h - 92, None, rx=20, stroke="#f6d27a", sw=6),
        _big_text(480, 170, "DIPLOMA", 120, fill="#ff8c1a", sw=12),
        text(480, 250, "Parabéns!", 56, fill="#3b2a20"),
        text(480, 315, "Completaste as 52 semanas", 44, fill="#3b2a20"),
        text(480, 365, "e todos os jogos!", 44, fill="#3b2a20"),
    ]
    for i, (x, y, r) in enumerate([(300, 480, 60), (480, 470, 80), (660, 480, 60)]):
        body.append(path(rounded_star_path(x, y, r, r * 0.45), YELLOW, "#c77800", 8))
    body.append(path(rounded_star_path(130, 130, 40, 18), "#ffd23f", "#c77800", 6))
    body.append(path(rounded_star_path(830, 130, 40, 18), "#ffd23f", "#c77800", 6))
    return _doc(w, h, "".join(body))


def channel_logo():
    body = (_sun_logo(128, 128)
            + text(370, 160, "TV Sol", 96, fill="#ff7a00", stroke=INK, sw=10))
    return _doc(512, 256, body)


def intro_sun():
    """The channel's smiling sun alone, turned and moved by the home screen's intro."""
    return _doc(256, 256, _sun_logo(128, 128))


def _sun_logo(x, y):
    return "".join(path(rounded_star_path(x, y, 110, 78, n=12), "#ffb400", INK, 8)
                   + circle(x, y, 70, YELLOW, INK, 8) + dot_eye(x - 24, y - 10, 9) + dot_eye(x + 24, y - 10, 9)
                   + smile(x, y + 16, 50, 14, 7))


def app_logo():
    letters = "BRIVO"
    colours = [RED, ORANGE, YELLOW, GREEN, BLUE]
    body = [rect(8, 8, 496, 240, WHITE, rx=60, stroke=INK, sw=8)]
    for i, (ch, c) in enumerate(zip(letters, colours)):
        body.append(text(86 + i * 85, 150, ch, 120, fill=c, stroke=INK, sw=12,
                         transform=f"rotate({(-6, 4, -3, 5, -4)[i]} {86 + i * 85} 120)"))
    body.append(text(256, 215, "Jogos da Semana", 40, fill="#3b2a20"))
    return _doc(512, 256, "".join(body))


def badge(symbol, colour):
    """Round sprite used in clips: a tick, a question mark or a star."""
    body = circle(100, 100, 88, colour, INK, 10) + text(100, 140, symbol, 120, fill=WHITE, stroke=INK, sw=8)
    return _doc(200, 200, body)
