"""Pictures for the quiz's answers, so a child who cannot read can still choose one.

An answer is pictured by what it names: a thing or an animal as itself, a colour as a
paint splash, a number of legs as that many dots, an animal's sound as the animal saying
it, a place as a small drawing of it. Each is drawn in a 512 x 512 box like the items.
"""

import math

from .svg import INK, circle, ellipse, rect, path, polygon, line, group, document
from .art_items import (ITEMS, RED, ORANGE, YELLOW, GREEN, LGREEN, DGREEN, BLUE, DBLUE, LBLUE, PURPLE, PINK,
                        BROWN, LBROWN, GREY, WHITE, blob, shine)

COLOURS = {"red": RED, "yellow": YELLOW, "green": GREEN, "blue": BLUE, "orange": ORANGE, "purple": PURPLE,
           "brown": BROWN, "pink": PINK, "white": WHITE, "grey": GREY}


def _item(name, x=0, y=0, scale=1.0):
    return group(ITEMS[name].draw(), transform=f"translate({x} {y}) scale({scale})")


def colour_splash(colour):
    fill = COLOURS[colour]
    drops = [(256 + 185 * math.cos(a), 256 + 185 * math.sin(a), 34 - 8 * (i % 2))
             for i, a in enumerate(k * math.pi / 4 + 0.3 for k in range(8))]
    return blob([(256, 256, 150), (190, 200, 90), (330, 310, 95), (320, 190, 80), (190, 320, 80)]
                + drops, fill) + shine(200, 190, 30, 55, 35)


def leg_dots(n):
    """n big dots; none is an empty dashed ring."""
    if n == 0:
        return circle(256, 256, 170, "none", sw=16, stroke_dasharray="40 30")
    cols = 2
    rows = (n + cols - 1) // cols
    out = []
    for i in range(n):
        r, c = divmod(i, cols)
        x = 256 + (c - (cols - 1) / 2) * 200
        y = 256 + (r - (rows - 1) / 2) * (150 if rows > 2 else 200)
        out.append(circle(x, y, 62, DBLUE, sw=10) + shine(x - 20, y - 22, 12, 22, 35))
    return "".join(out)


def speaking(animal):
    """The animal, and a speech bubble with sound waves coming from it."""
    bubble = path("M250 40 H470 Q500 40 500 70 V190 Q500 220 470 220 H340 L290 270 L305 220 H250 "
                  "Q220 220 220 190 V70 Q220 40 250 40 Z", WHITE, sw=10)
    waves = "".join(path(f"M{300 + 45 * k} {130 - 30 - 12 * k} Q{320 + 45 * k} 130 {300 + 45 * k} "
                         f"{130 + 30 + 12 * k}", None, INK, 12) for k in range(3))
    return _item(animal, 0, 170, 0.66) + bubble + waves


def _house():
    return "".join([
        rect(120, 230, 272, 230, CREAM_WALL, rx=8),
        polygon([(90, 250), (256, 90), (422, 250)], RED, sw=12),
        rect(220, 340, 72, 120, BROWN, rx=6),
        rect(145, 280, 60, 55, LBLUE, rx=4), rect(307, 280, 60, 55, LBLUE, rx=4),
    ])


CREAM_WALL = "#ffe9b8"


def _water():
    return "".join(path(f"M40 {y} Q104 {y - 45} 168 {y} T296 {y} T424 {y} T552 {y}", None, c, 30)
                   for y, c in ((170, LBLUE), (270, BLUE), (370, DBLUE)))


def _nest():
    eggs = ellipse(200, 250, 50, 65, "#fffbe8", sw=8) + ellipse(300, 250, 50, 65, "#e8f6ff", sw=8)
    strands = "".join(line(90 + 30 * k, 330 + (k % 3) * 18, 150 + 30 * k, 300 + (k % 2) * 40, LBROWN, 10)
                      for k in range(10))
    return eggs + path("M70 300 Q256 450 442 300 Q256 360 70 300 Z", BROWN, sw=12) + strands


def _burrow():
    return "".join([
        path("M30 440 Q60 160 256 140 Q452 160 482 440 Z", LGREEN, sw=12),
        ellipse(256, 380, 110, 80, "#3b2a20", sw=10),
        path("M60 440 H452", None, DGREEN, 14),
    ])


def _barn():
    return "".join([
        polygon([(100, 460), (100, 230), (256, 110), (412, 230), (412, 460)], RED, sw=12),
        rect(196, 300, 120, 160, WHITE, sw=10),
        line(196, 300, 316, 460, sw=10), line(316, 300, 196, 460, sw=10),
        rect(226, 180, 60, 50, WHITE, sw=8),
    ])


def _pond():
    return "".join([
        ellipse(256, 320, 220, 120, BLUE, sw=12),
        ellipse(190, 300, 60, 30, GREEN, sw=8), ellipse(320, 350, 50, 25, GREEN, sw=8),
        path("M420 330 Q430 200 440 120", None, DGREEN, 12), ellipse(440, 120, 14, 40, BROWN, sw=6),
    ])


def _jungle():
    fronds = "".join(path(f"M256 200 Q{256 + 150 * math.cos(a)} {200 + 110 * math.sin(a) - 60} "
                          f"{256 + 210 * math.cos(a)} {200 + 150 * math.sin(a)}", None, DGREEN, 40)
                     for a in (math.pi, math.pi * 0.8, math.pi * 0.2, 0.0, math.pi * 1.5))
    return path("M236 470 Q226 330 250 200 L266 200 Q250 330 276 470 Z", BROWN, sw=10) + fronds \
        + circle(240, 215, 18, BROWN, sw=6) + circle(274, 218, 18, BROWN, sw=6)


def _garden():
    fence = "".join(polygon([(x, 470), (x, 300), (x + 20, 275), (x + 40, 300), (x + 40, 470)], WHITE, sw=8)
                    for x in range(30, 482, 70))
    return fence + _item("flower", 106, 120, 0.6)


def _fridge():
    return "".join([
        rect(146, 50, 220, 420, "#eef3f7", rx=24, sw=12),
        line(146, 200, 366, 200, sw=10),
        rect(326, 110, 16, 60, GREY, rx=6, sw=6), rect(326, 240, 16, 90, GREY, rx=6, sw=6),
        circle(196, 90, 14, RED, sw=5), circle(230, 120, 12, YELLOW, sw=5),
    ])


PLACES = {
    "Em casa": _house, "Na água": _water, "Num ninho": _nest, "Numa toca": _burrow, "Na quinta": _barn,
    "No lago": _pond, "Na selva": _jungle, "No jardim": _garden,
    "Na lua": lambda: _item("moon"), "Numa nuvem": lambda: _item("cloud"), "No frigorífico": _fridge,
    "Dentro de um sapato": lambda: _item("shoe"), "Num foguetão": lambda: _item("rocket"),
}


def option_svg(picture):
    """picture is (kind, what): ("item", name), ("colour", key), ("legs", n),
    ("sound", animal) or ("place", the place's words)."""
    kind, what = picture
    body = {"item": lambda: ITEMS[what].draw(), "colour": lambda: colour_splash(what), "legs": lambda: leg_dots(what),
            "sound": lambda: speaking(what), "place": lambda: PLACES[what]()}[kind]()
    return document(512, 512, body, view=(0, 0, 512, 512))
