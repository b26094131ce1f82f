"""Interface pictures: buttons, stars, marks, panels, maze tiles, markers.

Each function returns (svg_text, width, height). Pictures that a widget tints are drawn
white on transparent, so the widget colour shows exactly (see README.md).
"""

import math

from .svg import INK, circle, ellipse, rect, path, line, rounded_star_path, linear_gradient, document
from .art_items import GREEN, RED, ORANGE, YELLOW, BLUE, DBLUE, PURPLE, WHITE

SAND = "#f7e6bd"


def _doc(w, h, body, defs="", view=None):
    return document(w, h, body, view=view, defs=defs), w, h


# ---- stars and marks -------------------------------------------------------------------

def star_yellow():
    defs = linear_gradient("gy", [(0, "#ffe45c"), (1, "#ffb300")])
    body = (path(rounded_star_path(128, 136, 118, 52), "url(#gy)", "#c77800", 10)
            + ellipse(92, 100, 12, 26, WHITE, stroke=None, opacity=0.6, transform="rotate(35 92 100)"))
    return _doc(256, 256, body, defs)


def star_blue():
    # Dim and flat, no shine: reads as "not yet".
    body = path(rounded_star_path(128, 136, 118, 52), "#d3e0f0", "#7d9cc4", 10)
    return _doc(256, 256, body)


def progress_dot(on):
    if on:
        body = circle(32, 32, 24, "#ffb300", "#c77800", 6) + circle(25, 24, 6, WHITE, stroke=None, opacity=0.7)
    else:
        body = circle(32, 32, 23, WHITE, "#9aaabd", 6)
    return _doc(64, 64, body)


def score_mark():
    return _doc(128, 128, path(rounded_star_path(64, 68, 58, 26), WHITE, "#d8dee6", 4))


def ring():
    return _doc(256, 256, circle(128, 128, 112, None, WHITE, 24))


SKIN = "#f6c89f"


def touch_hand():
    """A hand pointing up, its fingertip at (200, 36) of 512: the cue that asks for a touch."""
    body = (rect(300, 470, 150, 60, BLUE, rx=10)                      # sleeve, cut by the edge
            + ellipse(132, 330, 62, 34, SKIN, transform="rotate(-35 132 330)")  # thumb
            + rect(240, 196, 70, 110, SKIN, rx=34)                    # folded fingers
            + rect(300, 210, 66, 100, SKIN, rx=32)
            + rect(356, 228, 60, 92, SKIN, rx=30)
            + rect(150, 250, 266, 240, SKIN, rx=80)                   # palm
            + rect(160, 26, 84, 300, SKIN, rx=42)                     # index finger
            + rect(168, 262, 68, 70, SKIN, stroke=None)               # its root, inside the palm
            + path("M 178 70 Q 202 56 226 70", None, "#ffffff", 10, opacity=0.6))
    return _doc(512, 512, body)


# ---- what went wrong, for a child who cannot read the sentence ---------------------------

def _red_cross(cx, cy, r):
    return (circle(cx, cy, r, RED, INK, 6)
            + path(f"M{cx - r * 0.45} {cy - r * 0.45} L{cx + r * 0.45} {cy + r * 0.45} "
                   f"M{cx + r * 0.45} {cy - r * 0.45} L{cx - r * 0.45} {cy + r * 0.45}", None, WHITE, 12))


def trouble(kind):
    """256 x 256: "network" a grey cloud that cannot reach, "room" a tablet too full,
    "broken" a parcel with a crack."""
    if kind == "network":
        body = (circle(92, 130, 44, "#c9d3de", INK, 6) + circle(150, 110, 58, "#c9d3de", INK, 6)
                + circle(196, 142, 36, "#c9d3de", INK, 6) + rect(70, 132, 150, 46, "#c9d3de", stroke=None)
                + path("M60 178 L232 178", None, INK, 6) + _red_cross(190, 190, 42))
    elif kind == "room":
        blocks = "".join(rect(64 + (i % 3) * 44, 60 + (i // 3) * 40, 38, 34, c, rx=6, stroke=INK, sw=3)
                         for i, c in enumerate([BLUE, ORANGE, GREEN, YELLOW, PURPLE, RED, GREEN, BLUE, ORANGE,
                                                RED, YELLOW, PURPLE]))
        body = rect(46, 36, 164, 196, "#3b4a5c", rx=18, stroke=INK, sw=6) + blocks + _red_cross(196, 196, 42)
    elif kind == "broken":
        body = (rect(40, 84, 176, 136, "#d9a066", rx=10, stroke=INK, sw=6)
                + rect(40, 84, 176, 34, "#c08448", rx=8, stroke=INK, sw=6)
                + rect(116, 84, 24, 136, "#f2d398", stroke=None)
                + path("M128 84 L112 120 L140 146 L118 180 L136 220", None, INK, 8)
                + _red_cross(200, 196, 40))
    else:
        raise KeyError(kind)
    return _doc(256, 256, body)


TROUBLES = ("network", "room", "broken")


def goodnight():
    """The end of play time: a sleeping moon in a bed of clouds under the stars."""
    stars = "".join(path(rounded_star_path(x, y, r, r * 0.45), YELLOW, "#c77800", 4)
                    for x, y, r in [(90, 80, 26), (330, 40, 20), (470, 270, 16), (60, 250, 14), (250, 50, 12)])
    # A crescent: the big circle's long arc, back along the edge of the bite taken out of it.
    moon = (path("M220.8 83.6 A120 120 0 1 0 357.2 254 A110 110 0 0 1 220.8 83.6 Z", "#ffe27a", INK, 8)
            + path("M148 186 Q163 202 180 186", None, INK, 7) + path("M166 238 Q184 252 202 236", None, INK, 6)
            + circle(158, 216, 10, "#ffb3a0", None, 0, opacity=0.8))
    zz = (path("M385 205 L421 205 L385 241 L421 241", None, WHITE, 8)
          + path("M432 148 L458 148 L432 174 L458 174", None, WHITE, 6)
          + path("M466 104 L484 104 L466 122 L484 122", None, WHITE, 5))
    puffs = [(120, 340, 60), (210, 320, 74), (320, 334, 64), (410, 350, 50), (170, 352, 45), (270, 352, 45),
             (360, 356, 40)]
    # Outlines first, fills over them: one cloud with one outline round it.
    clouds = "".join(circle(x, y, r + 3, INK, None, 0) for x, y, r in puffs) + "".join(
        circle(x, y, r - 3, "#c9d3de", None, 0) for x, y, r in puffs)
    return _doc(500, 400, stars + moon + zz + clouds)


# ---- panels and bars -------------------------------------------------------------------

def panel():
    return _doc(512, 320, rect(6, 6, 500, 308, WHITE, rx=48, stroke="#d7e1ec", sw=6))


def tile_frame():
    # Transparent window so the week picture shows whether it is drawn above or below.
    body = (rect(10, 10, 280, 320, None, rx=36, stroke="#f39c12", sw=20)
            + rect(10, 10, 280, 320, None, rx=36, stroke=WHITE, sw=6))
    return _doc(300, 340, body)


def progress_bar(fill):
    if fill:
        defs = linear_gradient("gf", [(0, "#8be08b"), (1, "#3fa34d")])
        body = rect(3, 3, 506, 42, "url(#gf)", rx=21, stroke="#2e7d32", sw=4) \
            + rect(20, 10, 472, 8, WHITE, rx=4, stroke=None, opacity=0.45)
        return _doc(512, 48, body, defs)
    return _doc(512, 48, rect(3, 3, 506, 42, "#e6eef7", rx=21, stroke="#9fb3c8", sw=4))


def question_background(colour):
    fills = {"green": ("#6fd46f", "#2e8b3a"), "red": ("#ff7a6e", "#c0392b"), "plain": (WHITE, "#8fb3d9")}
    fill, edge = fills[colour]
    body = (rect(6, 6, 500, 116, fill, rx=40, stroke=edge, sw=8)
            + rect(30, 16, 452, 20, WHITE, rx=10, stroke=None, opacity=0.35))
    return _doc(512, 128, body)


# ---- buttons ---------------------------------------------------------------------------

def _button(colour, glyph, size=160):
    c = size / 2
    body = (circle(c, c + 5, c - 10, "#000000", stroke=None, opacity=0.2)
            + circle(c, c, c - 12, colour, INK, 8)
            + ellipse(c, c - c * 0.45, c * 0.55, c * 0.2, WHITE, stroke=None, opacity=0.3)
            + glyph)
    return _doc(size, size, body)


def _glyph(d, fill=WHITE):
    return path(d, fill, INK, 6)


def _back():
    return _button(ORANGE, _glyph("M40 80 L80 44 L80 66 L118 66 L118 94 L80 94 L80 116 Z"))


def _home():
    g = _glyph("M80 38 L124 78 L110 78 L110 120 L90 120 L90 96 L70 96 L70 120 L50 120 L50 78 L36 78 Z")
    return _button(BLUE, g)


def _close():
    g = _glyph("M52 40 L80 68 L108 40 L120 52 L92 80 L120 108 L108 120 L80 92 L52 120 L40 108 L68 80 L40 52 Z")
    return _button(RED, g)


def _settings():
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        teeth.append(rect(72, 30, 16, 24, WHITE, rx=3, stroke=INK, sw=5,
                          transform=f"rotate({math.degrees(a):.0f} 80 80)"))
    g = "".join(teeth) + circle(80, 80, 34, WHITE, INK, 6) + circle(80, 80, 13, "#7f8c9d", INK, 5)
    return _button("#7f8c9d", g)


def _info():
    g = circle(80, 48, 10, WHITE, INK, 5) + rect(70, 66, 20, 52, WHITE, rx=6, stroke=INK, sw=5)
    return _button(DBLUE, g)


def _lock():
    shackle = path("M58 74 L58 58 Q58 34 80 34 Q102 34 102 58 L102 74", None, INK, 20) \
        + path("M58 74 L58 58 Q58 34 80 34 Q102 34 102 58 L102 74", None, WHITE, 9)
    body = rect(44, 70, 72, 54, WHITE, rx=10, stroke=INK, sw=6) + circle(80, 95, 8, INK, INK, 2)
    return _button(PURPLE, shackle + body)


def _sound(on):
    speaker = _glyph("M38 66 L58 66 L84 42 L84 118 L58 94 L38 94 Z")
    if on:
        waves = (path("M98 62 Q110 80 98 98", None, WHITE, 9)
                 + path("M110 50 Q130 80 110 110", None, WHITE, 9))
        return _button(GREEN, speaker + waves)
    cross = path("M98 62 L126 98 M126 62 L98 98", None, WHITE, 11)
    return _button("#9aa3ad", speaker + cross)


def _speak():
    # The host's voice again: a speaker with loud waves on purple, unlike the green
    # sound switch of the menus.
    speaker = _glyph("M30 64 L52 64 L80 38 L80 122 L52 96 L30 96 Z")
    waves = (path("M94 60 Q106 80 94 100", None, WHITE, 9)
             + path("M106 46 Q126 80 106 114", None, WHITE, 9)
             + path("M118 32 Q146 80 118 128", None, WHITE, 9))
    return _button("#8e44ad", speaker + waves)


def _speak_muted():
    # The same speaker while all sound is off: grey and crossed, so a silent touch is
    # not a surprise.
    speaker = _glyph("M30 64 L52 64 L80 38 L80 122 L52 96 L30 96 Z")
    cross = path("M96 60 L128 100 M128 60 L96 100", None, WHITE, 11)
    return _button("#a48aae", speaker + cross)


def _look_around():
    # A little landscape inside a turning arrow: a place to look around in.
    scene = (circle(80, 80, 44, "#8fd3ff", INK, 5)
             + path("M38 92 Q60 70 80 88 Q100 72 122 92 L120 104 Q80 128 40 104 Z", "#6cc04a", INK, 5)
             + circle(98, 62, 9, YELLOW, INK, 4))
    arrow = (path("M30 60 A54 54 0 0 1 126 56", None, WHITE, 9)
             + path("M118 40 L132 60 L110 64 Z", WHITE, INK, 4))
    return _button(PURPLE, scene + arrow)


def _captions(on):
    # A speech bubble with lines of text.
    bubble = (rect(34, 42, 92, 62, WHITE, rx=14, stroke=INK, sw=6)
              + path("M56 102 L52 124 L78 104 Z", WHITE, INK, 6)
              + rect(48, 58, 64, 9, INK, rx=4, stroke=None) + rect(48, 78, 44, 9, INK, rx=4, stroke=None))
    if on:
        return _button(YELLOW, bubble)
    return _button("#9aa3ad", bubble + path("M36 40 L124 120", None, RED, 11))


_BUTTON_MAKERS = {
    "back": _back,
    "home": _home,
    "arrow_left": lambda: _button(YELLOW, _glyph("M104 40 L104 120 L48 80 Z")),
    "arrow_right": lambda: _button(YELLOW, _glyph("M56 40 L56 120 L112 80 Z")),
    "play": lambda: _button(GREEN, _glyph("M62 44 L62 116 L120 80 Z")),
    "close": _close,
    "settings": _settings,
    "info": _info,
    "lock": _lock,
    "button_sound": lambda: _sound(True),
    "button_no_sound": lambda: _sound(False),
    "speak": _speak,
    "speak_muted": _speak_muted,
    "look_around": _look_around,
    "captions_on": lambda: _captions(True),
    "captions_off": lambda: _captions(False),
}


def button(name):
    if name not in _BUTTON_MAKERS:
        raise KeyError(name)
    return _BUTTON_MAKERS[name]()


BUTTONS = ["back", "home", "arrow_left", "arrow_right", "play", "close", "settings", "info",
           "button_sound", "button_no_sound", "lock", "speak", "speak_muted",
           "captions_on", "captions_off", "look_around"]


# ---- maze ------------------------------------------------------------------------------

def maze_tile(kind):
    if kind == "normal":
        return _doc(64, 64, rect(0, 0, 64, 64, SAND, stroke=None))
    if kind == "round":
        # Unturned, the corner joins the top and left sides; the outer corner is rounded.
        return _doc(64, 64, path("M0 0 L64 0 A64 64 0 0 1 0 64 Z", SAND, stroke=None))
    if kind == "empty":
        return _doc(64, 64, "")
    raise KeyError(kind)


def path_circle():
    return _doc(64, 64, circle(32, 32, 26, WHITE, stroke=None, opacity=0.75))


def marker(kind):
    if kind == "start":
        body = (circle(64, 64, 54, GREEN, INK, 8)
                + line(48, 30, 48, 100, WHITE, 8)
                + path("M52 32 L94 46 L52 62 Z", WHITE, INK, 4))
    else:
        body = (circle(64, 64, 54, PURPLE, INK, 8)
                + path(rounded_star_path(64, 68, 38, 17), WHITE, INK, 4))
    return _doc(128, 128, body)


# ---- judgement marks -------------------------------------------------------------------

def tick():
    body = (circle(128, 128, 112, "#43b649", INK, 10)
            + path("M68 132 L110 174 L190 88", None, INK, 42)
            + path("M68 132 L110 174 L190 88", None, WHITE, 26))
    return _doc(256, 256, body)


def cross():
    d = "M80 80 L176 176 M176 80 L80 176"
    body = circle(128, 128, 112, "#e8453c", INK, 10) + path(d, None, INK, 42) + path(d, None, WHITE, 26)
    return _doc(256, 256, body)


# ---- game icons on the game selection --------------------------------------------------

def game_icon(kind):
    """The three games as a four-year-old sees them: a television with a question, a maze
    with its path, and a grid of pictures with a tick."""
    s = 280
    if kind == "quiz":
        body = (rect(30, 50, 220, 160, "#3a3f6b", rx=26, stroke=INK, sw=8)
                + rect(50, 68, 180, 124, "#8fd3ff", rx=14, stroke=INK, sw=5)
                + path("M118 96 L118 164 L172 130 Z", WHITE, INK, 6)
                + rect(110, 210, 60, 26, "#3a3f6b", rx=6, stroke=INK, sw=6)
                + rect(80, 232, 120, 18, "#3a3f6b", rx=8, stroke=INK, sw=6))
    elif kind == "maze":
        walls = "M40 40 H240 V240 H40 Z M90 40 V190 M140 90 V240 M190 40 V190"
        body = (rect(40, 40, 200, 200, SAND, rx=18, stroke=INK, sw=8)
                + path(walls, None, INK, 12)
                + polyline_path([(65, 60), (65, 215), (115, 215), (115, 65), (165, 65), (165, 215), (215, 215), (215, 60)])
                + circle(65, 60, 16, GREEN, INK, 6)
                + rounded_star_path_icon(215, 58))
    elif kind == "pictures":
        cells = ""
        colours = [ORANGE, BLUE, YELLOW, PURPLE]
        for i, (x, y) in enumerate([(40, 40), (145, 40), (40, 145), (145, 145)]):
            cells += rect(x, y, 95, 95, colours[i], rx=16, stroke=INK, sw=7)
        tick = path("M150 200 L185 235 L250 150", None, WHITE, 26) + path("M150 200 L185 235 L250 150", None, GREEN, 14)
        body = cells + tick
    else:
        raise KeyError(kind)
    return _doc(s, s, body)


def polyline_path(points):
    d = "M" + " L".join(f"{x} {y}" for x, y in points)
    return path(d, None, ORANGE, 14)  # joins and caps are round already


def rounded_star_path_icon(cx, cy):
    return path(rounded_star_path(cx, cy, 24, 11), YELLOW, INK, 5)
