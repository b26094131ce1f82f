"""The picture library: bold, friendly things a four-year-old names at a glance.

Every item is drawn in a 512 x 512 box. Items carry what the week plans need to build
rules that are right by construction: a category, the main colour and every colour that
covers a large part of the picture, and the Portuguese noun with its gender.
"""

from dataclasses import dataclass
import math

from .svg import (INK, circle, ellipse, rect, path, polygon, line, eye, dot_eye, smile, cheeks,
                  rounded_star_path, document)

RED = "#ee4035"
ORANGE = "#f7931e"
YELLOW = "#ffd23f"
GREEN = "#5cb85c"
LGREEN = "#9fdc6e"
DGREEN = "#2e8b3a"
BLUE = "#3fa7f5"
DBLUE = "#2a6fdb"
LBLUE = "#bfe6ff"
PURPLE = "#9b59d0"
PINK = "#ff8fb1"
DPINK = "#f06292"
BROWN = "#a0652b"
LBROWN = "#d9a066"
CREAM = "#fff3d6"
GREY = "#a8b0ba"
WHITE = "#ffffff"


def tube(d, colour, width, outline=8):
    """A thick outlined stroke (tails, stems, frames)."""
    return path(d, None, INK, width + 2 * outline) + path(d, None, colour, width)


def blob(circles, colour, outline=10):
    """Overlapping circles drawn as one outlined shape: outlines first, fills on top."""
    out = [circle(x, y, r + outline / 2, INK, stroke=None) for x, y, r in circles]
    out += [circle(x, y, r - outline / 2, colour, stroke=None) for x, y, r in circles]
    return "".join(out)


def shine(cx, cy, rx, ry, rot=-30):
    return ellipse(cx, cy, rx, ry, WHITE, stroke=None, opacity=0.55,
                   transform=f"rotate({rot} {cx} {cy})")


def wheel(cx, cy, r):
    return circle(cx, cy, r, "#4a4a4a") + circle(cx, cy, r * 0.45, "#d6d6d6", sw=6)


def whiskers(cx, cy, spread=95, side_gap=45):
    out = []
    for dy in (-12, 12):
        out.append(line(cx - side_gap, cy + dy / 2, cx - side_gap - spread, cy + dy * 1.6, sw=5))
        out.append(line(cx + side_gap, cy + dy / 2, cx + side_gap + spread, cy + dy * 1.6, sw=5))
    return "".join(out)


# ---- animals ---------------------------------------------------------------------------

def cat():
    return "".join([
        tube("M350 420 Q470 410 450 300 Q440 250 410 240", ORANGE, 30),
        ellipse(256, 385, 108, 92, ORANGE),
        ellipse(256, 405, 52, 58, CREAM, stroke=None),
        ellipse(212, 468, 34, 20, ORANGE), ellipse(300, 468, 34, 20, ORANGE),
        polygon([(148, 175), (150, 55), (238, 112)], ORANGE),
        polygon([(364, 175), (362, 55), (274, 112)], ORANGE),
        polygon([(165, 150), (165, 85), (215, 118)], PINK, stroke=None),
        polygon([(347, 150), (347, 85), (297, 118)], PINK, stroke=None),
        circle(256, 215, 120, ORANGE),
        path("M236 100 L242 140 M256 96 L256 140 M276 100 L270 140", None, "#c96f0e", 9),
        eye(208, 205, 25), eye(304, 205, 25),
        polygon([(242, 246), (270, 246), (256, 262)], DPINK, sw=6),
        path("M256 262 Q252 290 226 282 M256 262 Q260 290 286 282", None, sw=7),
        whiskers(256, 262),
    ])


def dog():
    return "".join([
        tube("M350 400 Q440 380 450 300", LBROWN, 28),
        ellipse(256, 392, 104, 88, LBROWN),
        ellipse(256, 410, 50, 55, CREAM, stroke=None),
        ellipse(212, 470, 34, 20, LBROWN), ellipse(300, 470, 34, 20, LBROWN),
        circle(256, 215, 115, LBROWN),
        ellipse(304, 188, 42, 36, BROWN, stroke=None),
        ellipse(145, 225, 40, 88, BROWN, transform="rotate(18 145 225)"),
        ellipse(367, 225, 40, 88, BROWN, transform="rotate(-18 367 225)"),
        ellipse(256, 268, 62, 46, CREAM),
        eye(213, 198, 22), eye(300, 198, 22),
        path("M245 318 Q244 352 262 352 Q280 352 276 318 Z", DPINK, sw=7),
        path("M222 300 Q240 322 256 300 Q272 322 290 300", None, sw=7),
        ellipse(256, 262, 24, 17, INK, stroke=None),
        circle(249, 257, 5, WHITE, stroke=None),
    ])


def fish():
    return "".join([
        path("M350 256 Q420 170 472 160 Q445 256 472 352 Q420 342 350 256 Z", "#7cc6fe"),
        path("M180 165 Q240 85 320 170 Z", "#7cc6fe"),
        path("M220 350 Q250 410 290 345 Z", "#7cc6fe"),
        ellipse(235, 256, 150, 105, BLUE),
        path("M260 160 Q230 256 260 352", None, "#2a8fe0", 12),
        path("M310 175 Q285 256 310 337", None, "#2a8fe0", 12),
        eye(160, 232, 27),
        path("M100 282 Q118 296 134 284", None, sw=7),
        circle(90, 150, 18, LBLUE, sw=6), circle(60, 100, 11, LBLUE, sw=5),
    ])


def bird():
    return "".join([
        polygon([(380, 250), (470, 205), (455, 260), (480, 300), (385, 300)], DBLUE),
        line(230, 400, 222, 460, "#f39c12", 10), line(290, 400, 298, 460, "#f39c12", 10),
        path("M195 462 L222 458 L240 470 M275 470 L298 458 L322 464", None, "#f39c12", 9),
        circle(270, 265, 140, BLUE),
        ellipse(245, 325, 85, 70, LBLUE, stroke=None),
        path("M300 250 Q390 250 370 340 Q320 350 290 300 Z", DBLUE),
        path("M240 128 Q230 85 262 70 M262 128 Q270 80 300 78", None, sw=9),
        polygon([(140, 238), (82, 265), (140, 292)], "#ffb020"),
        eye(200, 230, 25),
        cheeks(175, 175, 290, 0),
    ])


def rabbit():
    fur = "#f4f2f7"
    return "".join([
        ellipse(205, 125, 36, 100, fur, transform="rotate(-8 205 125)"),
        ellipse(307, 125, 36, 100, fur, transform="rotate(8 307 125)"),
        ellipse(205, 130, 16, 70, PINK, stroke=None, transform="rotate(-8 205 130)"),
        ellipse(307, 130, 16, 70, PINK, stroke=None, transform="rotate(8 307 130)"),
        ellipse(256, 405, 100, 82, fur),
        ellipse(210, 472, 34, 20, fur), ellipse(302, 472, 34, 20, fur),
        circle(256, 262, 108, fur),
        cheeks(196, 316, 292, 18),
        eye(218, 245, 22), eye(294, 245, 22),
        ellipse(256, 285, 15, 11, DPINK, sw=5),
        path("M256 296 Q244 316 228 308 M256 296 Q268 316 284 308", None, sw=6),
        rect(243, 308, 26, 26, WHITE, rx=5, sw=5),
        line(256, 309, 256, 332, sw=4),
        whiskers(256, 292, 70, 50),
    ])


def cow():
    return "".join([
        path("M165 120 Q130 70 150 40 Q175 80 200 105 Z", CREAM, sw=8),
        path("M347 120 Q382 70 362 40 Q337 80 312 105 Z", CREAM, sw=8),
        ellipse(110, 195, 60, 30, WHITE, transform="rotate(20 110 195)"),
        ellipse(402, 195, 60, 30, WHITE, transform="rotate(-20 402 195)"),
        ellipse(110, 195, 32, 14, PINK, stroke=None, transform="rotate(20 110 195)"),
        ellipse(402, 195, 32, 14, PINK, stroke=None, transform="rotate(-20 402 195)"),
        path("M150 150 Q150 90 256 90 Q362 90 362 150 L372 330 Q372 400 256 400 Q140 400 140 330 Z", WHITE),
        path("M170 120 Q215 105 225 150 Q215 195 172 185 Z", INK, stroke=None),
        path("M330 210 Q365 205 358 260 Q330 270 318 240 Z", INK, stroke=None),
        eye(208, 235, 24), eye(304, 235, 24),
        ellipse(256, 350, 108, 72, PINK),
        ellipse(218, 345, 14, 20, "#c2185b", stroke=None), ellipse(294, 345, 14, 20, "#c2185b", stroke=None),
        path("M226 385 Q256 400 286 385", None, sw=6),
    ])


def pig():
    skin = "#ffb3c7"
    return "".join([
        polygon([(120, 170), (110, 60), (210, 115)], skin),
        polygon([(392, 170), (402, 60), (302, 115)], skin),
        circle(256, 275, 165, skin),
        cheeks(160, 352, 320, 24, "#ff7fa0"),
        dot_eye(195, 235, 16), dot_eye(317, 235, 16),
        ellipse(256, 320, 70, 50, "#ff8fb1"),
        ellipse(232, 320, 11, 18, "#b0305a", stroke=None), ellipse(280, 320, 11, 18, "#b0305a", stroke=None),
        smile(256, 388, 70, 14, 7),
    ])


def duck():
    return "".join([
        path("M130 330 Q130 250 220 250 L330 250 Q360 210 400 200 Q420 250 420 300 Q440 430 290 440 Q130 440 130 330 Z", YELLOW),
        path("M235 300 Q300 290 350 330 Q300 385 240 350 Z", "#ffc107", sw=8),
        circle(205, 190, 88, YELLOW),
        path("M128 210 Q70 200 60 228 Q80 252 130 240 Z", ORANGE),
        eye(210, 175, 22),
        cheeks(250, 250, 215, 15),
    ])


def frog():
    return "".join([
        ellipse(150, 430, 60, 25, GREEN), ellipse(362, 430, 60, 25, GREEN),
        circle(178, 150, 58, GREEN), circle(334, 150, 58, GREEN),
        ellipse(256, 300, 175, 135, GREEN),
        circle(178, 150, 58, GREEN, stroke=None),
        circle(334, 150, 58, GREEN, stroke=None),
        path("M128 185 Q130 110 178 92 Q226 110 228 185", None, sw=10),
        path("M284 185 Q286 110 334 92 Q382 110 384 185", None, sw=10),
        eye(178, 150, 32), eye(334, 150, 32),
        ellipse(256, 355, 100, 65, LGREEN, stroke=None),
        path("M160 265 Q256 330 352 265", None, sw=9),
        cheeks(140, 372, 265, 20),
    ])


def lion():
    mane = [(256 + 165 * math.cos(a), 256 + 165 * math.sin(a), 62)
            for a in (i * 2 * math.pi / 14 for i in range(14))]
    face = "#ffc94d"
    return "".join([
        blob(mane, "#e07b1f"),
        circle(160, 145, 36, face), circle(352, 145, 36, face),
        circle(256, 262, 128, face),
        eye(210, 235, 23), eye(302, 235, 23),
        circle(226, 305, 34, CREAM, stroke=None), circle(286, 305, 34, CREAM, stroke=None),
        path("M232 278 Q256 268 280 278 Q272 300 256 304 Q240 300 232 278 Z", BROWN, sw=6),
        path("M256 304 L256 320 Q240 345 220 335 M256 320 Q272 345 292 335", None, sw=7),
    ])


def mouse():
    fur = "#b7bec7"
    return "".join([
        tube("M320 430 Q430 460 450 380 Q465 320 410 310", "#ffb3c7", 14),
        ellipse(256, 415, 82, 62, fur),
        circle(145, 150, 78, fur), circle(367, 150, 78, fur),
        circle(145, 150, 48, "#ffc2d1", stroke=None), circle(367, 150, 48, "#ffc2d1", stroke=None),
        ellipse(256, 270, 118, 105, fur),
        eye(214, 255, 22), eye(298, 255, 22),
        circle(256, 305, 16, DPINK, sw=6),
        smile(256, 326, 40, 10, 6),
        whiskers(256, 305, 80, 40),
    ])


def snail():
    body = "#f2d39b"
    spiral = " ".join(
        ("M" if i == 0 else "L") + f"{300 + (8 + i * 1.7) * math.cos(i * 0.28):.1f} "
        f"{270 + (8 + i * 1.7) * math.sin(i * 0.28):.1f}" for i in range(55))
    return "".join([
        line(112, 240, 92, 150, sw=8), line(140, 240, 150, 148, sw=8),
        circle(92, 146, 14, INK, stroke=None), circle(150, 144, 14, INK, stroke=None),
        path("M60 420 Q60 380 100 380 L440 380 Q470 380 470 410 Q470 440 430 440 L90 440 Q60 440 60 420 Z", body),
        path("M70 400 Q60 260 125 240 Q175 250 170 330 L170 400 Z", body),
        circle(300, 270, 125, ORANGE),
        path(spiral, None, "#8a4b12", 12),
        dot_eye(112, 300, 11),
        smile(122, 340, 30, 8, 6),
    ])


# ---- food ------------------------------------------------------------------------------

def apple():
    return "".join([
        tube("M256 160 Q250 110 275 72", BROWN, 16),
        path("M268 118 Q320 55 380 90 Q330 150 268 118 Z", GREEN),
        path("M256 160 C200 115 85 135 95 265 C105 395 190 460 256 425 "
             "C322 460 407 395 417 265 C427 135 312 115 256 160 Z", RED),
        shine(175, 240, 24, 48, 20),
    ])


def banana():
    return "".join([
        path("M130 110 C100 300 240 440 440 400 C450 380 440 365 420 360 "
             "C300 360 200 280 185 110 Z", YELLOW),
        path("M170 160 C180 270 260 340 380 362", None, "#e6b800", 9),
        rect(125, 80, 60, 40, "#8a5a2b", rx=8, sw=8),
        circle(432, 382, 11, "#6b4a2b", stroke=None),
    ])


def carrot():
    return "".join([
        path("M256 165 Q220 90 190 60 Q240 70 262 140 Z", GREEN, sw=8),
        path("M256 165 Q256 80 256 40 Q290 90 270 165 Z", GREEN, sw=8),
        path("M262 165 Q300 85 345 70 Q320 120 280 170 Z", GREEN, sw=8),
        path("M175 185 Q256 145 337 185 Q320 300 268 460 Q256 480 244 460 Q192 300 175 185 Z", ORANGE),
        path("M200 240 L232 236 M290 280 L320 272 M215 330 L245 326 M270 380 L292 374", None, "#c96f0e", 8),
    ])


def cheese():
    return "".join([
        polygon([(70, 300), (330, 150), (450, 250), (450, 260)], "#ffe066"),
        polygon([(70, 300), (450, 250), (450, 400), (70, 430)], YELLOW),
        ellipse(160, 350, 30, 24, "#f0b400", stroke=None),
        ellipse(300, 320, 22, 18, "#f0b400", stroke=None),
        ellipse(380, 375, 26, 20, "#f0b400", stroke=None),
        ellipse(240, 395, 16, 12, "#f0b400", stroke=None),
        ellipse(320, 220, 24, 12, "#f0b400", stroke=None),
    ])


def bread():
    return "".join([
        rect(50, 190, 412, 200, "#e0a050", rx=100),
        path("M80 280 Q90 205 180 200 L330 200 Q430 205 432 280", None, "#f4c27a", 24, opacity=0.7),
        path("M150 230 L190 330 M230 225 L270 335 M310 225 L350 330", None, "#b06a20", 14),
    ])


def pear():
    return "".join([
        tube("M256 130 Q252 90 266 60", BROWN, 14),
        path("M262 100 Q300 50 350 70 Q315 120 262 100 Z", GREEN),
        path("M256 120 C210 120 205 175 200 215 C195 255 110 290 120 370 C130 450 200 470 256 470 "
             "C312 470 382 450 392 370 C402 290 317 255 312 215 C307 175 302 120 256 120 Z", "#a6d94a"),
        shine(185, 360, 20, 44, 15),
    ])


def cake():
    drips = "M110 260 Q110 200 170 200 L342 200 Q402 200 402 260 L402 290 Q385 320 370 290 " \
            "Q352 340 332 290 Q310 320 290 290 Q270 345 250 290 Q228 320 210 290 Q190 340 170 290 " \
            "Q150 320 130 290 Q115 320 110 290 Z"
    sprinkle_colours = [YELLOW, BLUE, GREEN, WHITE, YELLOW, BLUE]
    return "".join([
        ellipse(256, 440, 190, 35, "#e8eef5"),
        rect(110, 230, 292, 200, "#c98b55", rx=16),
        rect(110, 335, 292, 26, CREAM, stroke=None),
        path("M110 335 L402 335 M110 361 L402 361", None, sw=6),
        path(drips, PINK),
        "".join(rect(140 + i * 45, 225 + (i % 2) * 18, 18, 8, c, rx=4, stroke=None,
                     transform=f"rotate({20 * ((i % 3) - 1)} {149 + i * 45} {229 + (i % 2) * 18})")
                for i, c in enumerate(sprinkle_colours)),
        tube("M256 160 Q262 120 285 105", DGREEN, 8),
        circle(256, 170, 34, RED),
        shine(245, 158, 8, 14, 20),
    ])


def strawberry():
    seeds = [(200, 250), (256, 235), (312, 250), (180, 310), (236, 300), (290, 305), (340, 300),
             (215, 365), (270, 360), (320, 355), (250, 415)]
    return "".join([
        path("M256 445 C180 425 100 325 110 235 C115 165 190 155 256 175 C322 155 397 165 402 235 "
             "C412 325 332 425 256 445 Z", RED),
        "".join(ellipse(x, y, 7, 11, "#ffe680", stroke=None) for x, y in seeds),
        polygon([(256, 200), (205, 215), (220, 170), (170, 150), (235, 145), (256, 110), (277, 145),
                 (342, 150), (292, 170), (307, 215)], GREEN, sw=8),
        tube("M256 130 Q256 90 270 70", DGREEN, 12),
    ])


def grapes():
    rows = [(4, 175), (3, 250), (3, 320), (2, 385), (1, 445)]
    pts = []
    for n, y in rows:
        for i in range(n):
            pts.append((256 + (i - (n - 1) / 2) * 70, y))
    return "".join([
        tube("M256 140 Q250 100 270 70", BROWN, 14),
        path("M262 110 Q330 50 390 95 Q330 150 262 110 Z", GREEN),
        "".join(circle(x, y, 40, PURPLE) + circle(x - 12, y - 14, 9, WHITE, stroke=None, opacity=0.6)
                for x, y in pts),
    ])


def orange_fruit():
    dots = [(200, 250), (300, 230), (340, 320), (230, 360), (280, 400), (170, 330), (320, 390)]
    return "".join([
        circle(256, 285, 165, ORANGE),
        "".join(circle(x, y, 5, "#d97a0a", stroke=None) for x, y in dots),
        tube("M256 125 Q256 100 262 85", BROWN, 14),
        path("M262 110 Q320 60 375 95 Q320 145 262 110 Z", GREEN),
        shine(185, 220, 28, 50, 30),
    ])


# ---- vehicles --------------------------------------------------------------------------

def car():
    return "".join([
        path("M50 330 Q50 275 105 270 L150 266 L205 190 Q215 176 235 176 L335 176 Q355 176 368 190 "
             "L420 262 L440 266 Q472 272 472 318 L472 360 Q472 378 455 378 L68 378 Q50 378 50 360 Z", RED),
        path("M175 262 L222 200 L282 200 L282 262 Z", LBLUE, sw=8),
        path("M304 262 L304 200 L345 200 L390 262 Z", LBLUE, sw=8),
        circle(455, 300, 14, YELLOW, sw=6),
        rect(50, 310, 28, 20, "#ffb020", rx=4, sw=6),
        wheel(150, 378, 52), wheel(372, 378, 52),
    ])


def bus():
    return "".join([
        rect(40, 130, 432, 255, YELLOW, rx=36),
        rect(40, 300, 432, 24, "#f0a500", stroke=None),
        "".join(rect(70 + i * 85, 165, 66, 90, LBLUE, rx=10, sw=8) for i in range(4)),
        rect(410, 165, 40, 200, LBLUE, rx=8, sw=8),
        circle(455, 350, 12, WHITE, sw=5),
        path("M40 300 L472 300", None, sw=6),
        wheel(130, 388, 48), wheel(370, 388, 48),
    ])


def boat():
    return "".join([
        path("M30 440 Q80 410 130 440 Q180 470 230 440 Q280 410 330 440 Q380 470 430 440 Q460 425 490 440",
             None, "#6cc3ff", 16),
        rect(250, 70, 16, 270, BROWN, sw=6),
        polygon([(270, 80), (270, 320), (430, 320)], WHITE),
        polygon([(246, 120), (246, 320), (115, 320)], CREAM),
        polygon([(266, 70), (266, 40), (318, 55)], "#ff6b6b", sw=6),
        path("M60 330 L455 330 Q430 425 355 425 L160 425 Q90 425 60 330 Z", DBLUE),
        circle(175, 375, 14, WHITE, sw=6), circle(256, 375, 14, WHITE, sw=6), circle(337, 375, 14, WHITE, sw=6),
    ])


def plane():
    body = "#f3f6fa"
    return "".join([
        polygon([(95, 240), (60, 130), (120, 130), (185, 238)], BLUE),
        path("M60 282 Q60 232 125 232 L385 232 Q468 236 478 282 Q468 326 385 330 L125 330 Q60 330 60 282 Z", body),
        polygon([(215, 290), (320, 290), (255, 420), (205, 420)], BLUE),
        path("M400 244 Q450 250 462 276 L405 276 Z", LBLUE, sw=7),
        "".join(circle(175 + i * 55, 270, 13, LBLUE, sw=6) for i in range(4)),
        polygon([(85, 285), (35, 300), (85, 315)], BLUE, sw=8),
    ])


def bike():
    frame = ORANGE
    return "".join([
        circle(125, 340, 92, None, sw=14), circle(387, 340, 92, None, sw=14),
        "".join(line(125, 340, 125 + 85 * math.cos(a), 340 + 85 * math.sin(a), "#9aa3ad", 4)
                + line(387, 340, 387 + 85 * math.cos(a), 340 + 85 * math.sin(a), "#9aa3ad", 4)
                for a in (i * math.pi / 4 for i in range(8))),
        tube("M125 340 L220 210 L256 340 Z", frame, 16),
        tube("M220 210 L350 210 L387 340 M256 340 L350 210", frame, 16),
        tube("M350 210 L335 160 Q360 140 395 150", "#555555", 10),
        ellipse(212, 190, 40, 16, INK, stroke=None),
        line(220, 210, 212, 192, sw=10),
        circle(256, 340, 22, "#777777", sw=6),
        circle(125, 340, 14, "#777777", sw=5), circle(387, 340, 14, "#777777", sw=5),
    ])


def train():
    return "".join([
        blob([(370, 80, 30), (405, 60, 24), (330, 70, 22)], "#eef2f6"),
        rect(340, 120, 44, 80, "#4a4a4a", rx=6),
        rect(60, 140, 150, 230, BLUE, rx=14),
        rect(45, 120, 180, 40, DBLUE, rx=14),
        rect(90, 175, 90, 70, LBLUE, rx=10, sw=8),
        path("M200 200 L420 200 Q470 200 470 250 L470 330 Q470 370 430 370 L200 370 Z", BLUE),
        rect(200, 300, 270, 20, DBLUE, stroke=None),
        circle(470, 260, 16, YELLOW, sw=6),
        polygon([(470, 340), (505, 400), (440, 400)], "#777777", sw=8),
        wheel(120, 395, 45), wheel(255, 395, 45), wheel(380, 395, 45),
        path("M120 395 L380 395", None, "#777777", 12),
    ])


def rocket():
    return "".join([
        path("M222 410 Q256 500 290 410 Z", ORANGE, sw=8),
        path("M238 410 Q256 460 274 410 Z", YELLOW, stroke=None),
        path("M185 330 L120 420 L190 405 Z", RED),
        path("M327 330 L392 420 L322 405 Z", RED),
        path("M256 40 Q350 130 335 330 L325 415 L187 415 L177 330 Q162 130 256 40 Z", "#f3f6fa"),
        path("M256 40 Q305 85 322 140 L190 140 Q207 85 256 40 Z", RED),
        circle(256, 230, 44, LBLUE, sw=10),
        shine(243, 215, 10, 18, 30),
    ])


# ---- sky -------------------------------------------------------------------------------

def sun():
    rays = []
    for i in range(12):
        a = i * math.pi / 6
        ca, sa = math.cos(a), math.sin(a)
        p1 = (256 + 150 * math.cos(a - 0.14), 256 + 150 * math.sin(a - 0.14))
        p2 = (256 + 150 * math.cos(a + 0.14), 256 + 150 * math.sin(a + 0.14))
        tip = (256 + 235 * ca, 256 + 235 * sa)
        rays.append(polygon([p1, tip, p2], "#ffb400", sw=8))
    return "".join(rays) + "".join([
        circle(256, 256, 140, YELLOW),
        eye(212, 235, 20), eye(300, 235, 20),
        cheeks(190, 322, 285, 18, "#ff9a6b"),
        smile(256, 290, 80, 22, 8),
    ])


def moon():
    return "".join([
        path("M300 60 A200 200 0 1 0 460 380 A160 160 0 1 1 300 60 Z", "#fff1a8"),
        path("M165 255 Q180 270 195 255", None, sw=8),
        smile(190, 320, 46, 12, 7),
        circle(140, 290, 14, "#ffb3a0", stroke=None, opacity=0.7),
    ])


def cloud():
    return "".join([
        blob([(150, 300, 80), (240, 240, 105), (340, 260, 90), (400, 320, 65), (256, 330, 90)], WHITE),
        path("M110 360 Q256 400 440 350", None, LBLUE, 18, opacity=0.8),
    ])


def star():
    return "".join([
        path(rounded_star_path(256, 270, 230, 100), YELLOW, sw=12),
        shine(190, 200, 18, 40, 35),
    ])


def rainbow():
    colours = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]
    arcs = [path(f"M{256 - r} 380 A{r} {r} 0 0 1 {256 + r} 380", None, INK, 36)
            + path(f"M{256 - r} 380 A{r} {r} 0 0 1 {256 + r} 380", None, c, 26)
            for r, c in zip(range(215, 50, -28), colours)]
    return "".join(arcs) + blob([(75, 390, 48), (130, 400, 42), (40, 410, 30)], WHITE) \
        + blob([(437, 390, 48), (382, 400, 42), (472, 410, 30)], WHITE)


# ---- plants ----------------------------------------------------------------------------

def tree():
    return "".join([
        path("M226 470 L236 300 L276 300 L286 470 Z", BROWN),
        blob([(256, 160, 110), (165, 240, 90), (347, 240, 90), (256, 270, 95)], GREEN),
        circle(200, 200, 14, RED, sw=5), circle(310, 170, 14, RED, sw=5), circle(300, 280, 14, RED, sw=5),
        path("M150 470 L362 470", None, DGREEN, 14),
    ])


def flower():
    petals = [(256 + 85 * math.cos(a), 190 + 85 * math.sin(a)) for a in
              (i * math.pi / 3 - math.pi / 2 for i in range(6))]
    return "".join([
        tube("M256 250 Q245 380 256 480", DGREEN, 16),
        path("M252 400 Q170 330 130 380 Q180 430 252 400 Z", GREEN),
        path("M258 360 Q340 290 380 340 Q330 390 258 360 Z", GREEN),
        "".join(circle(x, y, 60, PINK) for x, y in petals),
        circle(256, 190, 58, YELLOW),
        dot_eye(235, 180, 9), dot_eye(277, 180, 9),
        smile(256, 205, 34, 9, 6),
    ])


def leaf():
    return "".join([
        tube("M160 420 L95 480", BROWN, 14),
        path("M150 430 C100 300 180 110 440 70 C450 300 330 440 150 430 Z", GREEN),
        path("M150 430 C240 330 330 200 425 90", None, DGREEN, 9),
        path("M215 350 L185 280 M255 305 L235 220 M300 255 L290 175 M250 320 L330 330 M300 260 L380 255",
             None, DGREEN, 7),
    ])


def cactus():
    return "".join([
        tube("M175 250 L175 200 Q175 170 150 170", GREEN, 46),
        tube("M337 220 L337 160 Q337 130 362 130", GREEN, 46),
        rect(196, 110, 120, 300, GREEN, rx=60),
        path("M175 250 Q175 280 200 280 M337 220 Q337 250 312 250", None, GREEN, 34),
        path("M226 160 L226 360 M286 160 L286 360", None, DGREEN, 6, opacity=0.6),
        "".join(line(x, y, x + dx, y - 8, sw=4) for x, y, dx in
                [(205, 170, -14), (307, 200, 14), (205, 260, -14), (307, 300, 14), (256, 140, 0)]),
        circle(256, 108, 26, PINK, sw=7), circle(256, 108, 9, YELLOW, stroke=None),
        polygon([(150, 390), (362, 390), (335, 480), (177, 480)], "#d9703a"),
        rect(140, 375, 232, 40, "#e88a55", rx=10),
    ])


# ---- clothes ---------------------------------------------------------------------------

def hat():
    return "".join([
        ellipse(256, 360, 215, 62, BLUE),
        path("M145 360 L160 190 Q170 130 256 130 Q342 130 352 190 L367 360 Q256 395 145 360 Z", BLUE),
        path("M153 300 Q256 330 359 300 L363 345 Q256 375 149 345 Z", WHITE, sw=8),
        shine(210, 200, 14, 40, 10),
    ])


def shoe():
    return "".join([
        path("M60 300 Q60 230 110 220 L200 200 Q240 230 290 240 Q420 250 455 320 L465 360 L60 360 Z", BROWN),
        path("M55 360 L470 360 Q470 400 440 400 L80 400 Q55 400 55 360 Z", "#5a3a1c"),
        path("M200 205 Q170 160 200 150 L240 150 Q260 190 270 235", None, sw=8),
        path("M190 235 L245 215 M205 262 L262 240 M220 290 L280 266", None, WHITE, 9),
        path("M90 260 Q100 240 130 235", None, "#c98b55", 10),
    ])


def tshirt():
    return "".join([
        path("M190 90 Q256 140 322 90 L450 150 L405 250 L360 225 L360 450 L152 450 L152 225 L107 250 "
             "L62 150 Z", RED),
        path("M190 90 Q256 165 322 90", None, sw=10),
        path("M152 410 L360 410", None, "#c62828", 12, opacity=0.7),
        path(rounded_star_path(256, 300, 60, 26), YELLOW, sw=7),
    ])


def sock():
    return "".join([
        path("M170 60 L330 60 L330 300 Q330 320 345 335 L420 395 Q460 430 430 465 Q400 490 360 470 "
             "L215 385 Q170 355 170 300 Z", DBLUE),
        rect(170, 60, 160, 40, WHITE, sw=8),
        path("M170 140 L330 140 M170 185 L330 185", None, WHITE, 20),
        path("M345 335 L420 395 Q460 430 430 465 Q400 490 360 470 L330 452 Q380 400 345 335 Z", LBLUE, sw=8),
    ])


# ---- everyday things -------------------------------------------------------------------

def ball():
    cx, cy, r = 256, 260, 200
    top, bottom = f"{cx} {cy - r}", f"{cx} {cy + r}"
    # Segments between meridians, as a beach ball is printed.
    ks = [-1.33, -0.55, 0.0, 0.55, 1.33]
    colours = [RED, YELLOW, BLUE, GREEN]
    segs = []
    for (k0, k1), c in zip(zip(ks, ks[1:]), colours):
        segs.append(path(f"M{top} Q{cx + k0 * r:.0f} {cy} {bottom} Q{cx + k1 * r:.0f} {cy} {top} Z",
                         c, stroke=None))
    lines = "".join(path(f"M{top} Q{cx + k * r:.0f} {cy} {bottom}", None, sw=6) for k in ks[1:-1])
    return "".join([
        circle(cx, cy, r, WHITE, stroke=None),
        "".join(segs), lines,
        circle(cx, cy, r, None),
        circle(cx, cy - r + 28, 22, WHITE, sw=6),
        shine(175, 170, 20, 44, 40),
    ])


def cup():
    mug = "#7cc6fe"
    return "".join([
        path("M150 120 Q130 90 160 70 M220 120 Q200 90 230 70 M290 120 Q270 90 300 70", None, GREY, 9),
        ellipse(240, 420, 200, 45, WHITE),
        circle(380, 270, 62, None, sw=36), circle(380, 270, 62, None, mug, 18),
        path("M90 170 L390 170 L365 360 Q355 410 305 410 L175 410 Q125 410 115 360 Z", mug),
        path("M100 240 L380 240", None, WHITE, 22),
        path("M100 240 L380 240", None, DPINK, 8),
    ])


def book():
    return "".join([
        rect(120, 95, 300, 345, CREAM, rx=16),
        path("M395 120 L395 420 M405 130 L405 410", None, "#d8c8a8", 5),
        rect(95, 80, 290, 350, PURPLE, rx=18),
        rect(95, 80, 42, 350, "#7d3fb3", rx=14),
        rect(170, 140, 170, 90, CREAM, rx=12, sw=8),
        path("M195 170 L315 170 M195 200 L290 200", None, sw=8),
        path(rounded_star_path(255, 320, 50, 22), YELLOW, sw=7),
    ])


def key():
    gold = "#f4c430"
    return "".join([
        path("M230 230 L440 230 L440 270 L410 270 L410 320 L375 320 L375 270 L345 270 L345 305 L310 305 "
             "L310 270 L230 270 Z", gold),
        circle(150, 250, 100, gold),
        circle(150, 250, 40, WHITE),
        shine(110, 200, 14, 28, 40),
    ])


def umbrella():
    return "".join([
        tube("M256 230 L256 420 Q256 465 300 465 Q340 465 340 425", "#6b4a2b", 14),
        path("M46 260 Q60 70 256 60 Q452 70 466 260 Q430 225 396 260 Q360 225 326 260 Q290 225 256 260 "
             "Q222 225 186 260 Q152 225 116 260 Q82 225 46 260 Z", RED),
        path("M256 62 Q200 140 186 258 M256 62 Q312 140 326 258", None, "#b71c1c", 8),
        line(256, 62, 256, 35, sw=10),
    ])


def clock():
    body = BLUE
    return "".join([
        line(150, 420, 120, 470, sw=16), line(362, 420, 392, 470, sw=16),
        path("M105 150 Q110 80 180 85 Z", YELLOW), path("M407 150 Q402 80 332 85 Z", YELLOW),
        line(256, 70, 256, 95, sw=12),
        circle(256, 285, 175, body),
        circle(256, 285, 135, WHITE),
        "".join(circle(256 + 110 * math.cos(a), 285 + 110 * math.sin(a), 9, INK, stroke=None)
                for a in (i * math.pi / 6 for i in range(12))),
        line(256, 285, 256, 195, sw=12), line(256, 285, 320, 300, sw=12),
        circle(256, 285, 14, RED, sw=5),
    ])


@dataclass(frozen=True)
class Item:
    name: str            # ASCII, used in file names
    category: str        # animal, food, vehicle, sky, plant, clothes, thing
    noun: str            # Portuguese noun, singular (or plural for plural-only items)
    gender: str          # "m" or "f"
    main: str            # the colour a child would name
    colours: frozenset   # every colour covering a large part of the picture
    draw: object
    plural: bool = False
    fruit: bool = False
    flies: bool = False

    def svg(self, size=512):
        return document(size, size, self.draw(), view=(0, 0, 512, 512))


def _i(name, category, noun, gender, main, colours, draw, **kw):
    return Item(name, category, noun, gender, main, frozenset(colours.split()), draw, **kw)


ITEMS = {it.name: it for it in [
    _i("cat", "animal", "gato", "m", "orange", "orange", cat),
    _i("dog", "animal", "cão", "m", "brown", "brown", dog),
    _i("fish", "animal", "peixe", "m", "blue", "blue", fish),
    _i("bird", "animal", "pássaro", "m", "blue", "blue", bird, flies=True),
    _i("rabbit", "animal", "coelho", "m", "white", "white", rabbit),
    _i("cow", "animal", "vaca", "f", "white", "white pink", cow),
    _i("pig", "animal", "porco", "m", "pink", "pink", pig),
    _i("duck", "animal", "pato", "m", "yellow", "yellow", duck, flies=True),
    _i("frog", "animal", "sapo", "m", "green", "green", frog),
    _i("lion", "animal", "leão", "m", "orange", "orange yellow", lion),
    _i("mouse", "animal", "rato", "m", "grey", "grey", mouse),
    _i("snail", "animal", "caracol", "m", "orange", "orange", snail),
    _i("apple", "food", "maçã", "f", "red", "red", apple, fruit=True),
    _i("banana", "food", "banana", "f", "yellow", "yellow", banana, fruit=True),
    _i("carrot", "food", "cenoura", "f", "orange", "orange green", carrot),
    _i("cheese", "food", "queijo", "m", "yellow", "yellow", cheese),
    _i("bread", "food", "pão", "m", "brown", "brown", bread),
    _i("pear", "food", "pera", "f", "green", "green", pear, fruit=True),
    _i("cake", "food", "bolo", "m", "pink", "pink brown", cake),
    _i("strawberry", "food", "morango", "m", "red", "red green", strawberry, fruit=True),
    _i("grapes", "food", "uvas", "f", "purple", "purple", grapes, plural=True, fruit=True),
    _i("orange", "food", "laranja", "f", "orange", "orange", orange_fruit, fruit=True),
    _i("car", "vehicle", "carro", "m", "red", "red", car),
    _i("bus", "vehicle", "autocarro", "m", "yellow", "yellow", bus),
    _i("boat", "vehicle", "barco", "m", "blue", "blue white", boat),
    _i("plane", "vehicle", "avião", "m", "white", "white blue", plane, flies=True),
    _i("bike", "vehicle", "bicicleta", "f", "orange", "orange", bike),
    _i("train", "vehicle", "comboio", "m", "blue", "blue", train),
    _i("rocket", "vehicle", "foguetão", "m", "white", "white red", rocket, flies=True),
    _i("sun", "sky", "sol", "m", "yellow", "yellow orange", sun),
    _i("moon", "sky", "lua", "f", "pale", "yellow white", moon),
    _i("cloud", "sky", "nuvem", "f", "white", "white", cloud),
    _i("star", "sky", "estrela", "f", "yellow", "yellow", star),
    _i("rainbow", "sky", "arco-íris", "m", "many", "red orange yellow green blue purple", rainbow),
    _i("tree", "plant", "árvore", "f", "green", "green brown", tree),
    _i("flower", "plant", "flor", "f", "pink", "pink yellow green", flower),
    _i("leaf", "plant", "folha", "f", "green", "green", leaf),
    _i("cactus", "plant", "cato", "m", "green", "green orange", cactus),
    _i("hat", "clothes", "chapéu", "m", "blue", "blue white", hat),
    _i("shoe", "clothes", "sapato", "m", "brown", "brown", shoe),
    _i("tshirt", "clothes", "camisola", "f", "red", "red", tshirt),
    _i("sock", "clothes", "meia", "f", "blue", "blue white", sock),
    _i("ball", "thing", "bola", "f", "many", "red yellow blue green", ball),
    _i("cup", "thing", "chávena", "f", "blue", "blue white", cup),
    _i("book", "thing", "livro", "m", "purple", "purple", book),
    _i("key", "thing", "chave", "f", "gold", "yellow", key),
    _i("umbrella", "thing", "guarda-chuva", "m", "red", "red", umbrella),
    _i("clock", "thing", "relógio", "m", "blue", "blue white", clock),
]}

ANIMALS = [n for n, it in ITEMS.items() if it.category == "animal"]
