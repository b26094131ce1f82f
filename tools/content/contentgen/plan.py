"""Every output file as a task: where it goes, what kind it is, and its recipe.

Built-in resources go to resources/<key>.<ext>; week packs to resources/WeekPacks/NN/.
Recipes are plain data, so a task's fingerprint changes exactly when its output would.
"""

from dataclasses import dataclass
import json

from . import art_scenes, art_ui, weeks
from .svg import rect, text
from .art_items import ITEMS
from .art_options import option_svg
from . import video as v
from . import sound

CLIP_W, CLIP_H = 640, 360
PICTURE = 256


@dataclass(frozen=True)
class Task:
    path: str        # output, relative to the output root
    kind: str        # picture, audio, video, text, material, file
    recipe: dict
    group: str       # "built-in" or "week NN"

    @property
    def key(self):
        """Resource key (path under resources/ without extension), or None."""
        # A caption file goes with the clip or sound of its name; it is no resource of its own.
        if not self.path.startswith("resources/") or self.kind in ("file", "caption"):
            return None
        return self.path[len("resources/"):].rsplit(".", 1)[0]


def _pic(path, svg_whp, group, size=None):
    svg, w, h = svg_whp
    if size:
        w, h = size
    return Task(path, "picture", {"svg": svg, "w": w, "h": h}, group)


def _audio(path, sound, group, max_seconds=None):
    fmt = path.rsplit(".", 1)[1]
    recipe = {"sound": sound, "format": fmt}
    if max_seconds:
        recipe["max_seconds"] = max_seconds
    return Task(path, "audio", recipe, group)


def narr(text):
    return {"narr": text}


def after(first, then, gap=0.1):
    return {"seq": [first, {"silence": gap}, then] if gap > 0 else [first, then]}


def item_svg(name):
    return ITEMS[name].svg()


# ---- built-in resources ----------------------------------------------------------------

HOME_INTRO = "Olá, amigos! Bem-vindos aos Jogos da Semana!"
SELECT_WEEK = "Escolhe uma semana!"
HOME_PROMPT = "Toca no botão verde para jogar!"
WAIT_WEEK = "Espera um bocadinho. A semana está a chegar!"
GOODNIGHT = "Boa noite! Está na hora de descansar. Até amanhã!"
TROUBLE_VOICE = {"network": "Não há ligação. Pede ajuda a um adulto.",
                 "room": "O tablet está cheio. Pede ajuda a um adulto.",
                 "broken": "A semana chegou estragada. Toca na cruz e tenta outra vez."}
PROGRAM_PROMPT = "Toca nas setas para veres as imagens do programa!"
SELECT_GAME = "Escolhe um jogo!"
CONGRATULATIONS = "Parabéns! Completaste os três jogos!"
PATH_WIN = "Muito bem!"
PATH_FAIL = ["Ups! Tenta outra vez!", "Quase! Tenta outro caminho.", "Não faz mal! Tenta de novo!"]
FINALS = {"final_1": "Boa! Encontraste todas!", "final_2": "Fantástico! Conseguiste!",
          "final_3": "Que bom! Muito bem!"}
PROGRAM_DONE = "Parabéns! Completaste todos os jogos!"
# Longest each sound may last: the games play the next sound, or move on, after these.
PATH_WIN_MAX, PATH_FAIL_MAX, FINAL_MAX = 3.0, 4.0, 4.5
TEAM_COLOURS = [(0.93, 0.25, 0.21, 1.0), (0.25, 0.65, 0.96, 1.0), (0.36, 0.72, 0.36, 1.0),
                (1.0, 0.82, 0.25, 1.0), (0.61, 0.35, 0.82, 1.0), (0.97, 0.58, 0.12, 1.0)]


PROFILE_PICTURES = ("cat", "dog", "fish", "bird", "rabbit", "lion", "frog", "duck")


def builtin_tasks():
    t = []
    builtin_sounds(t)
    builtin_screen_pictures(t)
    builtin_ui_pictures(t)
    for i, c in enumerate(TEAM_COLOURS, start=1):
        t.append(Task(f"resources/color_team_{i}.json", "material", {"color": list(c)}, "built-in"))
    t.append(Task("resources/WeekSelection/congratulations.mp4", "video", _congratulations_clip(), "built-in"))
    return with_captions(t)


def _adders(t):
    """The two ways a built-in resource is added to t: a sound, a picture."""
    g = "built-in"
    r = "resources/"
    a = lambda key, ext, sound, most=None: t.append(_audio(f"{r}{key}.{ext}", sound, g, most))
    p = lambda key, svg_whp, size=None: t.append(_pic(f"{r}{key}.png", svg_whp, g, size))
    return a, p


def builtin_sounds(t):
    a, _ = _adders(t)
    a("Sounds/theme_song_instrumental", "ogg", {"theme": 1})
    for fx in ("error", "victory", "correct", "tap", "not_yet"):
        a(f"Sounds/{fx}", "wav", {"fx": fx})
    a("HomeScreen/home_intro", "ogg", after({"fx": "jingle"}, narr(HOME_INTRO), 0.2))
    a("WeekSelection/select_week", "ogg", narr(SELECT_WEEK))
    a("HomeScreen/home_prompt", "ogg", narr(HOME_PROMPT))
    a("WeekSelection/wait", "ogg", narr(WAIT_WEEK))
    a("Common/goodnight_voice", "ogg", narr(GOODNIGHT))
    for kind, said in TROUBLE_VOICE.items():
        a(f"WeekSelection/say_{kind}", "ogg", narr(said))
    a("ProgramMenu/program_prompt", "ogg", narr(PROGRAM_PROMPT))
    a("GameSelection/select_game", "ogg", narr(SELECT_GAME))
    a("GameSelection/congratulations", "ogg",
      after({"mix": [[{"fx": "cheer"}, 1.0, 0.0], [{"fx": "jingle"}, 0.8, 0.1]]}, narr(CONGRATULATIONS), 0.0))
    a("Path/path_win", "ogg", after(narr(PATH_WIN), {"fx": "fanfare"}, 0.05), PATH_WIN_MAX)
    for i, s in enumerate(PATH_FAIL, start=1):
        a(f"Path/path_fail_{i}", "ogg", after({"fx": "soft_down"}, narr(s), 0.1), PATH_FAIL_MAX)
    for name, s in FINALS.items():
        a(f"Shuffle/{name}", "ogg", after({"fx": "jingle"}, narr(s), 0.1), FINAL_MAX)


def builtin_screen_pictures(t):
    """The pictures of the screens: weeks, hosts, pages, backgrounds, the maze's tiles."""
    _, p = _adders(t)
    for n in range(1, weeks.WEEKS + 1):
        w = weeks.EPISODES[n - 1]
        p(f"WeekSelection/Images/{n:02d}", art_scenes.week_picture(w[2], w[0], w[1], PICTURE))
    p("WeekSelection/diploma", art_scenes.diploma())
    p("Common/channel_logo", art_scenes.channel_logo())
    p("Common/logo", art_scenes.app_logo())
    p("Common/intro_sun", art_scenes.intro_sun())
    p("LookAround/panorama", art_scenes.panorama())
    for h in weeks.HOSTS:
        p(f"GameSelection/{h}", art_scenes.host(h))
    for i in range(1, 5):
        p(f"ProgramMenu/Images/{i}", art_scenes.program_page(i))
    for name in art_scenes.SCREEN_BACKGROUNDS:
        p(f"Backgrounds/{name}", art_scenes.screen_background(name))
    # Pictures a child picks as its own profile (no reading needed).
    for i, item in enumerate(PROFILE_PICTURES, start=1):
        p(f"Profiles/picture_{i}", (item_svg(item), 512, 512), (256, 256))


def builtin_ui_pictures(t):
    """Buttons, marks, frames and icons shared by the screens and games."""
    _, p = _adders(t)
    p("WeekSelection/progress_on", art_ui.progress_dot(True))
    p("WeekSelection/progress_off", art_ui.progress_dot(False))
    p("Common/StarBlue", art_ui.star_blue())
    p("Common/StarYellow", art_ui.star_yellow())
    for kind in ("quiz", "maze", "pictures"):
        p(f"GameSelection/game_{kind}", art_ui.game_icon(kind))
    for kind in ("green", "red"):
        p(f"Memory/question_background_{kind}", art_ui.question_background(kind))
    p("Memory/question_background", art_ui.question_background("plain"))
    p("Shuffle/correct", art_ui.tick())
    p("Shuffle/incorrect", art_ui.cross())
    for b in art_ui.BUTTONS:
        p(f"UI/Buttons/{b}", art_ui.button(b))
    for name in ("panel", "tile_frame", "ring", "touch_hand", "score_mark"):
        p(f"UI/{name}", getattr(art_ui, name)())
    p("Common/goodnight", art_ui.goodnight())
    for kind in art_ui.TROUBLES:
        p(f"WeekSelection/trouble_{kind}", art_ui.trouble(kind))
    p("UI/progress_bar_back", art_ui.progress_bar(False))
    p("UI/progress_bar_fill", art_ui.progress_bar(True))
    for kind in ("normal", "round", "empty"):
        p(f"Path/maze_{kind}", art_ui.maze_tile(kind))
    p("Path/path_circle", art_ui.path_circle())
    p("Path/marker_start", art_ui.marker("start"))
    p("Path/marker_exit", art_ui.marker("exit"))


def with_captions(tasks):
    """Every sound and clip that speaks gets its caption file beside it: same name, .vtt."""
    out = list(tasks)
    for t in tasks:
        if t.kind in ("audio", "video") and sound.has_narration(t.recipe["sound"]):
            out.append(Task(t.path.rsplit(".", 1)[0] + ".vtt", "caption", {"sound": t.recipe["sound"]}, t.group))
    return out


def _congratulations_clip():
    bg_svg, _, _ = art_scenes.screen_background("home")
    banner = (rect(180, 40, 600, 130, "#ffffff", rx=50, stroke="#3b2a20", sw=8)
              + text(480, 135, "PARABÉNS!", 96, fill="#ff7a00", stroke="#3b2a20", sw=10))
    bg = bg_svg.replace("</svg>", banner + "</svg>")
    star = art_ui.star_yellow()[0]
    sprites = []
    for i, (cx, phase) in enumerate([(200, 0.0), (320, 0.8), (440, 1.6)]):
        x, y = v.bob(cx, 235, 110, amp=30, period=0.9, phase=phase)
        sprites.append({"svg": star, "size": 110, "x": x, "y": y})
    for h, cx in (("host_ana", 70), ("host_rui", 570)):
        x, y = v.bob(cx, 280, 140, amp=10, period=1.2)
        sprites.append({"svg": art_scenes.host(h)[0], "size": 140, "x": x, "y": y})
    sound = {"mix": [[{"fx": "cheer"}, 0.8, 0.0],
                     [after({"fx": "fanfare"}, narr(PROGRAM_DONE), 0.1), 1.0, 0.2]]}
    return {"w": CLIP_W, "h": CLIP_H, "fps": 25, "bg": bg, "sprites": sprites, "sound": sound,
            "min_length": 5.0, "tail": 0.8}


# ---- week packs ------------------------------------------------------------------------

def _week_clips(w):
    bg = art_scenes.scenery(w.theme, w.number)[0]
    char, goal = item_svg(w.character), item_svg(w.goal)
    cs, gs = 190, 130
    base = {"w": CLIP_W, "h": CLIP_H, "fps": 25, "bg": bg}

    def sprite(svg, size, motion):
        x, y = motion
        return {"svg": svg, "size": size, "x": x, "y": y}

    question_badge = art_scenes.badge("?", "#ff9800")[0]
    clips = {
        "pergunta": dict(base, sprites=[
            sprite(char, cs, v.bob(210, 245, cs, amp=12, period=0.8)),
            sprite(goal, gs, v.sway(450, 255, gs, amp=12, period=2.0)),
            dict(sprite(question_badge, 90, v.drop_in(330, 70, 90, start=0.3)), **{"from": 0.3})],
            # The question, then each option, each heard when its text shows.
            sound={"mix": [[narr(w.question), 1.0, weeks.QUESTION_TIME]]
                   + [[narr(o), 1.0, t] for o, t in zip(w.options, weeks.OPTION_TIMES)]},
            min_length=weeks.QUESTION_CLIP_MIN, tail=0.8),
        "loop": dict(base, sprites=[
            sprite(char, cs, v.breathe(210, 245, cs, amp=6, period=3.0)),
            sprite(goal, gs, v.sway(450, 255, gs, amp=8, period=3.0))],
            sound={"silence": 3.0}, length=3.0),
        "certo": dict(base, sprites=[
            sprite(char, cs, v.bob(250, 245, cs, amp=45, period=0.5)),
            sprite(goal, gs, v.still(450, 255, gs)),
            sprite(art_ui.tick()[0], 110, v.drop_in(330, 80, 110, start=0.0))],
            sound={"mix": [[{"fx": "correct"}, 0.8, 0.0], [narr(weeks.FEEDBACK_CORRECT), 1.0, 0.35]]},
            min_length=3.0, tail=0.6),
    }
    for k, text in enumerate(weeks.FEEDBACK_WRONG, start=1):
        clips[f"errado{k}"] = dict(base, sprites=[
            sprite(char, cs, v.shake(230, 245, cs)),
            sprite(goal, gs, v.sway(450, 255, gs, amp=8, period=2.0)),
            dict(sprite(question_badge, 80, v.still(330, 75, 80)), **{"from": 0.2})],
            sound={"mix": [[{"fx": "soft_down"}, 0.7, 0.0], [narr(text), 1.0, 0.45]]},
            min_length=3.0, tail=0.6)
    return clips


def week_tasks(number):
    w = weeks.plan(number)
    nn = w.nn
    g = f"week {nn}"
    root = f"resources/WeekPacks/{nn}/"
    t = []
    for name, xml in w.records().items():
        t.append(Task(f"{root}{name}.xml", "text", {"text": xml}, g))
    t.append(_pic(f"{root}Path/background.png", art_scenes.scenery(w.theme, w.number), g))
    for i, item in enumerate(w.path_images, start=1):
        t.append(_pic(f"{root}Path/image_{i}.png", (item_svg(item), 512, 512), g, (PICTURE, PICTURE)))
    t.append(_audio(f"{root}Path/path_description_{nn}.ogg", narr(w.path_objective), g))
    for name, recipe in _week_clips(w).items():
        t.append(Task(f"{root}Memory/{name}.mp4", "video", recipe, g))
    for i, picture in enumerate(w.option_pictures, start=1):
        t.append(_pic(f"{root}Memory/option_{i}.png", (option_svg(picture), 512, 512), g, (PICTURE, PICTURE)))
    for item, _ in w.shuffle_options:
        t.append(_pic(f"{root}Shuffle/{w.shuffle_file(item)}.png", (item_svg(item), 512, 512), g,
                      (PICTURE, PICTURE)))
    t.append(_audio(f"{root}Shuffle/shuffle_description_{nn}.ogg", narr(w.shuffle_objective), g))
    t.append(Task(f"{root}solution.json", "file",
                  {"text": json.dumps(w.solution(), indent=1, ensure_ascii=False) + "\n"}, g))
    return with_captions(t)


# The built-in keys that screens and scenes ask for by name; all must be produced.
REQUIRED_BUILTIN_KEYS = (
    ["Sounds/theme_song_instrumental", "HomeScreen/home_intro", "WeekSelection/select_week",
     "WeekSelection/progress_on", "WeekSelection/progress_off", "Common/StarBlue", "Common/StarYellow",
     "GameSelection/select_game", "GameSelection/congratulations", "Sounds/error", "Sounds/victory",
     "Sounds/correct", "Path/path_win", "Memory/question_background_green",
     "Memory/question_background_red", "Shuffle/correct", "Shuffle/incorrect",
     "UI/Buttons/button_sound", "UI/Buttons/button_no_sound", "WeekSelection/congratulations",
     "WeekSelection/diploma", "Path/maze_normal", "Path/maze_round", "Path/maze_empty",
     "Path/path_circle", "Path/marker_start", "Path/marker_exit", "UI/Buttons/back", "UI/Buttons/home",
     "UI/Buttons/arrow_left", "UI/Buttons/arrow_right", "UI/Buttons/play", "UI/Buttons/close",
     "UI/Buttons/settings", "UI/Buttons/info", "UI/Buttons/speak", "UI/Buttons/speak_muted",
     "HomeScreen/home_prompt", "ProgramMenu/program_prompt", "Sounds/tap", "Sounds/not_yet",
     "WeekSelection/wait", "Common/goodnight", "Common/goodnight_voice",
     "WeekSelection/say_network", "WeekSelection/say_room", "WeekSelection/say_broken",
     "WeekSelection/trouble_network", "WeekSelection/trouble_room", "WeekSelection/trouble_broken",
     "UI/Buttons/captions_on", "UI/Buttons/captions_off", "UI/Buttons/look_around", "Common/intro_sun",
     "LookAround/panorama", "UI/panel", "UI/tile_frame", "UI/ring", "UI/touch_hand", "UI/score_mark",
     "UI/progress_bar_back", "UI/progress_bar_fill", "Backgrounds/home", "Backgrounds/weeks",
     "Backgrounds/games", "Backgrounds/program", "Backgrounds/memory", "Backgrounds/shuffle",
     "Common/channel_logo", "Common/logo"]
    + [f"WeekSelection/Images/{n:02d}" for n in range(1, weeks.WEEKS + 1)]
    + [f"Path/path_fail_{i}" for i in (1, 2, 3)]
    + [f"ProgramMenu/Images/{i}" for i in (1, 2, 3, 4)]
    + [f"color_team_{i}" for i in range(1, 7)]
)

WEEK_ASSETS = (["Path/background"] + [f"Path/image_{i}" for i in range(1, 6)]
               + [f"Memory/{c}" for c in ("pergunta", "loop", "certo", "errado1", "errado2", "errado3")])
