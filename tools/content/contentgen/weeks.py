"""What each of the 52 weeks is about, and the records and solution that follow from it.

Everything is derived from the week number (seeded), so a week always comes out the same.
"""

from dataclasses import dataclass
import random

from . import mazes, records
from .art_items import ITEMS, ANIMALS

WEEKS = 52
HOSTS = ["host_ana", "host_rui", "host_bia", "host_leo", "host_sara"]
FINAL_AUDIO = ["final_1", "final_2", "final_3"]
LAYOUTS = ["top_left", "side_left", "top_right", "side_right"]

# (character, goal, scenery) per recording number 1..52
EPISODES = [
    ("rabbit", "carrot", "meadow"), ("mouse", "cheese", "farm"), ("dog", "ball", "garden"),
    ("cat", "fish", "beach"), ("bird", "tree", "forest"), ("pig", "apple", "farm"),
    ("duck", "boat", "sea"), ("frog", "leaf", "garden"), ("cow", "flower", "meadow"),
    ("lion", "cake", "party"), ("snail", "strawberry", "garden"), ("fish", "star", "sea"),
    ("rabbit", "moon", "space"), ("mouse", "bread", "farm"), ("dog", "shoe", "garden"),
    ("cat", "book", "meadow"), ("bird", "cloud", "meadow"), ("pig", "umbrella", "garden"),
    ("duck", "bus", "meadow"), ("frog", "rainbow", "meadow"), ("cow", "bike", "farm"),
    ("lion", "sun", "sunset"), ("snail", "hat", "garden"), ("fish", "boat", "sea"),
    ("rabbit", "flower", "garden"), ("mouse", "grapes", "farm"), ("dog", "car", "meadow"),
    ("cat", "sock", "snow"), ("bird", "pear", "forest"), ("pig", "cake", "party"),
    ("duck", "umbrella", "garden"), ("frog", "star", "space"), ("cow", "train", "farm"),
    ("lion", "tshirt", "party"), ("snail", "cloud", "meadow"), ("fish", "key", "sea"),
    ("rabbit", "bike", "garden"), ("mouse", "clock", "farm"), ("dog", "plane", "sunset"),
    ("cat", "cup", "garden"), ("bird", "rocket", "space"), ("pig", "banana", "farm"),
    ("duck", "bread", "meadow"), ("frog", "hat", "garden"), ("cow", "apple", "farm"),
    ("lion", "orange", "sunset"), ("snail", "tree", "forest"), ("fish", "ball", "beach"),
    ("rabbit", "cake", "party"), ("mouse", "car", "meadow"), ("dog", "rocket", "space"),
    ("cat", "star", "snow"),
]

ANIMAL_FACTS = {
    # sound, legs, where it lives
    "cat": ("Miau", 4, "Em casa"), "dog": ("Ão ão", 4, "Em casa"), "fish": (None, 0, "Na água"),
    "bird": ("Piu piu", 2, "Num ninho"), "rabbit": (None, 4, "Numa toca"),
    "cow": ("Muuu", 4, "Na quinta"), "pig": ("Oinc oinc", 4, "Na quinta"),
    "duck": ("Quá quá", 2, "No lago"), "frog": ("Croac", 4, "No lago"),
    "lion": ("Roar", 4, "Na selva"), "mouse": (None, 4, "Numa toca"), "snail": (None, 0, "No jardim"),
}
LEG_WORDS = {0: "Nenhuma", 2: "Duas", 4: "Quatro", 6: "Seis"}
SILLY_PLACES = ["Na lua", "Numa nuvem", "No frigorífico", "Dentro de um sapato", "Num foguetão"]

COLOUR_WORDS = {
    # masculine, feminine (plural adds the usual endings)
    "red": ("vermelho", "vermelha"), "yellow": ("amarelo", "amarela"), "green": ("verde", "verde"),
    "blue": ("azul", "azul"), "orange": ("cor de laranja", "cor de laranja"),
    "purple": ("roxo", "roxa"), "brown": ("castanho", "castanha"), "pink": ("cor-de-rosa", "cor-de-rosa"),
    "white": ("branco", "branca"), "grey": ("cinzento", "cinzenta"),
}


# ---- Portuguese -------------------------------------------------------------------------

def article(item, prep=""):
    it = ITEMS[item]
    base = {"m": "o", "f": "a"}[it.gender] + ("s" if it.plural else "")
    if prep == "de":
        return "d" + base
    if prep == "a":
        return {"o": "ao", "a": "à", "os": "aos", "as": "às"}[base]
    return base


def with_article(item, prep=""):
    return f"{article(item, prep)} {ITEMS[item].noun}"


def cap(s):
    return s[:1].upper() + s[1:]


def title_noun(item, prep=""):
    return f"{article(item, prep)} {cap(ITEMS[item].noun)}"


def colour_word(colour, item):
    it = ITEMS[item]
    word = COLOUR_WORDS[colour][0 if it.gender == "m" else 1]
    if it.plural and not word.startswith("cor"):
        word = word[:-1] + "is" if word.endswith("l") else word + "s"
    return word


# ---- picture-game rules -----------------------------------------------------------------

@dataclass(frozen=True)
class Rule:
    key: str
    objective: str
    member: object      # item -> bool
    excluded: object    # item -> bool: neither right nor a fair wrong answer


def _colour_rule(colour, word):
    return Rule(colour, f"Encontra as quatro coisas {word}!",
                lambda it: it.main == colour, lambda it: colour in it.colours)


RULES = [
    Rule("animals", "Encontra os quatro animais!", lambda it: it.category == "animal", lambda it: False),
    Rule("vehicles", "Encontra os quatro transportes!", lambda it: it.category == "vehicle", lambda it: False),
    Rule("fruits", "Encontra as quatro frutas!", lambda it: it.fruit,
         lambda it: it.category in ("food", "plant")),
    Rule("sky", "Encontra as quatro coisas do céu!", lambda it: it.category == "sky", lambda it: it.flies),
    _colour_rule("yellow", "amarelas"),
    Rule("food", "Encontra as quatro coisas de comer!", lambda it: it.category == "food",
         lambda it: it.name == "fish"),
    Rule("plants", "Encontra as quatro plantas!", lambda it: it.category == "plant",
         lambda it: it.category == "food"),
    _colour_rule("red", "vermelhas"),
    Rule("clothes", "Encontra as quatro peças de roupa!", lambda it: it.category == "clothes",
         lambda it: False),
    _colour_rule("green", "verdes"),
]


def rule_members(rule):
    return sorted(n for n, it in ITEMS.items() if rule.member(it))


def rule_distractors(rule):
    return sorted(n for n, it in ITEMS.items() if not rule.member(it) and not rule.excluded(it))


# ---- quiz -------------------------------------------------------------------------------

# The question clip speaks the question and then each option, each line starting when its
# text shows: the record's times are these slots. Every line fits its slot (the longest
# question takes 2.5 s, the longest option 1.6 s; the caption build refuses overlaps).
QUESTION_TIME = 0.3
OPTION_TIMES = (3.0, 4.8, 6.6, 8.4)
QUESTION_CLIP_MIN = 10.6   # the question clip is never shorter, so every text shows in it

FEEDBACK_CORRECT = "Certo! Muito bem!"
FEEDBACK_WRONG = ["Ups! Não é essa. Tenta outra vez!", "Quase! Experimenta outra resposta.",
                  "Não faz mal! Tu consegues, tenta de novo!"]


def _quiz(kind, character, goal, wrong_goals, rng):
    """Question, options, right option number, and each option's picture: (kind, what) as
    art_options draws it, so every answer can be chosen without reading."""
    if kind == "seeks":
        q = f"O que procura {with_article(character)}?"
        right = cap(with_article(goal))
        wrong = [cap(with_article(w)) for w in wrong_goals]
        right_pic, wrong_pics = ("item", goal), [("item", w) for w in wrong_goals]
    elif kind == "who":
        q = f"Quem procura {with_article(goal)}?"
        right = cap(with_article(character))
        others = [a for a in ANIMALS if a != character and a != goal]
        picked = rng.sample(others, 3)
        wrong = [cap(with_article(a)) for a in picked]
        right_pic, wrong_pics = ("item", character), [("item", a) for a in picked]
    elif kind == "colour":
        it = ITEMS[goal]
        verb = "são" if it.plural else "é"
        q = f"De que cor {verb} {with_article(goal)}?"
        right = cap(colour_word(it.main, goal))
        others = [c for c in COLOUR_WORDS if c not in it.colours and c != it.main]
        picked = rng.sample(others, 3)
        wrong = [cap(colour_word(c, goal)) for c in picked]
        right_pic, wrong_pics = ("colour", it.main), [("colour", c) for c in picked]
    elif kind == "sound":
        q = f"Que som faz {with_article(character)}?"
        right = ANIMAL_FACTS[character][0]
        others = sorted({f[0] for a, f in ANIMAL_FACTS.items() if f[0] and f[0] != right})
        wrong = rng.sample(others, 3)
        maker = {f[0]: a for a, f in ANIMAL_FACTS.items() if f[0]}
        right_pic, wrong_pics = ("sound", character), [("sound", maker[s]) for s in wrong]
    elif kind == "legs":
        q = f"Quantas patas tem {with_article(character)}?"
        legs = ANIMAL_FACTS[character][1]
        right = LEG_WORDS[legs]
        wrong_legs = [n for n in LEG_WORDS if n != legs]
        wrong = [LEG_WORDS[n] for n in wrong_legs]
        right_pic, wrong_pics = ("legs", legs), [("legs", n) for n in wrong_legs]
    elif kind == "home":
        q = f"Onde vive {with_article(character)}?"
        right = ANIMAL_FACTS[character][2]
        wrong = rng.sample(SILLY_PLACES, 3)
        right_pic, wrong_pics = ("place", right), [("place", w) for w in wrong]
    else:
        raise KeyError(kind)
    slot = rng.randrange(4)
    # Shuffled as pairs: the same draws as shuffling the words alone.
    pairs = list(zip(wrong, wrong_pics))
    rng.shuffle(pairs)
    pairs.insert(slot, (right, right_pic))
    options = [o for o, _ in pairs]
    pictures = tuple(p for _, p in pairs)
    return q, options, slot + 1, pictures


QUIZ_KINDS = ["seeks", "who", "colour", "sound", "legs", "home"]


def _quiz_kind(week, character, goal):
    for k in range(len(QUIZ_KINDS)):
        kind = QUIZ_KINDS[(week - 1 + k) % len(QUIZ_KINDS)]
        if kind == "colour" and ITEMS[goal].main not in COLOUR_WORDS:
            continue
        if kind == "sound" and not ANIMAL_FACTS[character][0]:
            continue
        return kind
    return "seeks"


# ---- the week ---------------------------------------------------------------------------

@dataclass(frozen=True)
class Week:
    number: int
    title: str
    actor: str
    theme: str
    character: str
    goal: str
    path_objective: str
    maze: mazes.Maze
    path_images: tuple          # image_1..image_5 item names
    image_positions: tuple
    question: str
    options: tuple
    correct_option: int
    shuffle_rule: str
    shuffle_objective: str
    final_audio: str
    shuffle_options: tuple      # (item, correct) x 12
    option_pictures: tuple = ()  # the quiz options' pictures, (kind, what) each

    @property
    def nn(self):
        return f"{self.number:02d}"

    def shuffle_file(self, item):
        return f"pic_{item}"

    def records(self):
        """Record name -> XML text."""
        nn = self.nn
        scales = [(1.0, 1.0, 1.0)] * 5
        return {
            f"week_{nn}": records.game_selection_setup(self.title, self.actor),
            f"Path/path_{nn}": records.path_game_setup(
                self.path_objective, self.maze.start, self.maze.exits, self.image_positions, scales,
                self.maze.lines),
            f"Memory/memory_{nn}": records.memory_game_setup(
                (QUESTION_TIME, self.question), list(zip(OPTION_TIMES, self.options)), self.correct_option),
            f"Shuffle/shuffle_{nn}": records.shuffle_game_setup(
                self.shuffle_objective, self.final_audio,
                [(self.shuffle_file(i), c) for i, c in self.shuffle_options]),
        }

    def solution(self):
        walk = self.maze.walkable()
        wrong = [mazes.bfs_path(walk, self.maze.start, e, avoid=[x for x in self.maze.exits if x != e])
                 for e in self.maze.exits[1:]]
        return {
            "week": self.number,
            "path": [list(c) for c in mazes.solution(self.maze)],
            "path_start": list(self.maze.start),
            "path_correct_exit": list(self.maze.exits[0]),
            "path_wrong_routes": [[list(c) for c in r] for r in wrong],
            "memory_correct_option": self.correct_option,
            "shuffle_correct_slots": [i + 1 for i, (_, c) in enumerate(self.shuffle_options) if c],
        }


def plan(number):
    if not 1 <= number <= WEEKS:
        raise ValueError(f"week {number} is not 1..{WEEKS}")
    rng = random.Random(f"brivo-week-{number}")
    character, goal, theme = EPISODES[number - 1]
    c, g = character, goal

    title = [f"{cap(title_noun(c))} e {title_noun(g)}",
             f"{cap(title_noun(g))} {title_noun(c, 'de')}",
             f"{cap(title_noun(c))} Procura {title_noun(g)}"][(number - 1) % 3]
    if number % 2:
        objective = f"Leva {with_article(c)} até {with_article(g, 'a')}!"
    else:
        objective = f"Ajuda {with_article(c)} a chegar {with_article(g, 'a')}!"

    layout = LAYOUTS[(number - 1) % len(LAYOUTS)]
    maze = mazes.generate(f"brivo-maze-{number}", layout, rng.randrange(4))
    goal_cat = ITEMS[g].category
    wrong_pool = sorted(n for n, it in ITEMS.items()
                        if it.category not in ("animal", goal_cat) and n != g)
    wrong_goals = rng.sample(wrong_pool, 3)
    path_images = (g, *wrong_goals, c)

    kind = _quiz_kind(number, c, g)
    question, options, correct, option_pictures = _quiz(kind, c, g, wrong_goals, rng)

    rule = RULES[(number - 1) % len(RULES)]
    right = rng.sample(rule_members(rule), 4)
    wrong = rng.sample(rule_distractors(rule), 8)
    picks = [(n, True) for n in right] + [(n, False) for n in wrong]
    rng.shuffle(picks)

    return Week(number=number, title=title, actor=HOSTS[(number - 1) % len(HOSTS)], theme=theme,
                character=c, goal=g, path_objective=objective, maze=maze, path_images=path_images,
                image_positions=tuple(mazes.picture_positions(maze)), question=question,
                options=tuple(options), correct_option=correct, shuffle_rule=rule.key,
                shuffle_objective=rule.objective, final_audio=FINAL_AUDIO[(number - 1) % len(FINAL_AUDIO)],
                shuffle_options=tuple(picks), option_pictures=option_pictures)
