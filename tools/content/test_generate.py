"""Tests of the generator's pure parts (no external tools): mazes, week plans, records,
the key list. Run from this folder: python3 -m unittest"""

import json
import os
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentgen import mazes, plan, records, runner, weeks  # noqa: E402
from contentgen.art_items import ITEMS  # noqa: E402

ALL_WEEKS = [weeks.plan(n) for n in range(1, weeks.WEEKS + 1)]


class MazeTest(unittest.TestCase):
    def test_every_week_maze_is_playable(self):
        for w in ALL_WEEKS:
            m = w.maze
            with self.subTest(week=w.number):
                self.assertEqual(len(m.lines), mazes.GRID_H)
                self.assertTrue(all(len(row) == mazes.GRID_W for row in m.lines))
                walk = m.walkable()
                self.assertEqual(len(set(m.exits)), 4, "exits distinct")
                self.assertNotIn(m.start, m.exits)
                for cell in (m.start, *m.exits):
                    self.assertIn(cell, walk)
                # Letters mark exactly the start and the exits.
                self.assertEqual(m.lines[m.start[1]][m.start[0]], "S")
                marked = {(x, y) for y, r in enumerate(m.lines) for x, ch in enumerate(r) if ch == "E"}
                self.assertEqual(marked, set(m.exits))
                # Each exit is reached without passing through another exit.
                for e in m.exits:
                    others = [x for x in m.exits if x != e]
                    self.assertIsNotNone(mazes.bfs_path(walk, m.start, e, avoid=others), e)
                self.assertEqual(mazes.reachable(walk, m.start), walk, "no unreachable islands")
                # The last cell before the start of a path is never (0, 0): see the loader.
                self.assertNotEqual(m.start, (0, 0))

    def test_corridors_are_one_cell_wide(self):
        for w in ALL_WEEKS:
            walk = w.maze.walkable()
            blocks = [(x, y) for x, y in walk
                      if {(x + 1, y), (x, y + 1), (x + 1, y + 1)} <= walk]
            self.assertEqual(blocks, [], f"week {w.number}: 2x2 walkable block")

    def test_exits_are_dead_ends_and_there_are_side_branches(self):
        for w in ALL_WEEKS:
            walk = w.maze.walkable()
            degree = lambda c: sum(1 for n in mazes.neighbours(c) if n in walk)
            with self.subTest(week=w.number):
                for e in w.maze.exits:
                    self.assertEqual(degree(e), 1, e)
                route = set(mazes.solution(w.maze))
                dead_ends = [c for c in walk - route if degree(c) == 1 and c not in w.maze.exits]
                self.assertGreater(len(dead_ends), 0)

    def test_solution_is_a_walk_from_start_to_correct_exit(self):
        for w in ALL_WEEKS:
            s = w.solution()
            walk = w.maze.walkable()
            path = [tuple(c) for c in s["path"]]
            with self.subTest(week=w.number):
                self.assertEqual(path[0], w.maze.start)
                self.assertEqual(path[-1], w.maze.exits[0])
                self.assertEqual(len(set(path)), len(path))
                for a, b in zip(path, path[1:]):
                    self.assertEqual(abs(a[0] - b[0]) + abs(a[1] - b[1]), 1)
                self.assertTrue(set(path) <= walk)
                self.assertFalse(set(path) & set(w.maze.exits[1:]))
                self.assertEqual([tuple(r[-1]) for r in s["path_wrong_routes"]], list(w.maze.exits[1:]))

    def test_pictures_stay_off_the_grid(self):
        half = mazes.PICTURE / 2
        for w in ALL_WEEKS:
            for x, y, z in w.image_positions:
                # Grid in centred coordinates: x -743.5..744.5, y -471.5..152.5.
                inside_x = -743.5 - half < x < 744.5 + half
                inside_y = -471.5 - half < y < 152.5 + half
                self.assertFalse(inside_x and inside_y, f"week {w.number}: picture at {x}, {y}")
                self.assertTrue(-960 + half <= x <= 960 - half and -540 + half <= y <= 540 - half)

    def test_mazes_differ_between_weeks(self):
        self.assertEqual(len({w.maze.lines for w in ALL_WEEKS}), weeks.WEEKS)


class WeekPlanTest(unittest.TestCase):
    def test_plans_are_deterministic(self):
        self.assertEqual(weeks.plan(7).records(), ALL_WEEKS[6].records())

    def test_weeks_are_distinct(self):
        self.assertEqual(len({w.title for w in ALL_WEEKS}), weeks.WEEKS)
        self.assertEqual(len({(w.character, w.goal) for w in ALL_WEEKS}), weeks.WEEKS)

    def test_shuffle_has_four_correct_following_its_rule(self):
        rules = {r.key: r for r in weeks.RULES}
        for w in ALL_WEEKS:
            rule = rules[w.shuffle_rule]
            names = [n for n, _ in w.shuffle_options]
            with self.subTest(week=w.number, rule=rule.key):
                self.assertEqual(len(names), 12)
                self.assertEqual(len(set(names)), 12)
                self.assertEqual(sum(c for _, c in w.shuffle_options), 4)
                for n, correct in w.shuffle_options:
                    it = ITEMS[n]
                    self.assertEqual(rule.member(it), correct, n)
                    if not correct:
                        self.assertFalse(rule.excluded(it), f"{n} is an unfair wrong answer")
                self.assertEqual(len(w.solution()["shuffle_correct_slots"]), 4)

    def test_quiz_is_answerable_within_the_clip(self):
        times = (weeks.QUESTION_TIME, *weeks.OPTION_TIMES)
        self.assertEqual(list(times), sorted(times))
        # The quiz moves on 0.3 s before a clip's end; every text must be up by then.
        self.assertLess(times[-1], weeks.QUESTION_CLIP_MIN - 0.3)
        for w in ALL_WEEKS:
            with self.subTest(week=w.number):
                self.assertIn(w.correct_option, (1, 2, 3, 4))
                self.assertEqual(len(w.options), 4)
                self.assertEqual(len(set(o.lower() for o in w.options)), 4)
                self.assertTrue(all(o.strip() for o in w.options))

    def test_question_clip_speaks_each_text_when_it_shows(self):
        import re
        for n in (1, 7, 20, 52):
            w = weeks.plan(n)
            clip = next(t for t in plan.week_tasks(n) if t.path.endswith("Memory/pergunta.mp4"))
            spoken = [(line["narr"], delay) for line, _, delay in clip.recipe["sound"]["mix"]]
            xml = w.records()[f"Memory/memory_{w.nn}"]
            shown = [float(x) for x in re.findall(r"<DisplayTime>([^<]+)</DisplayTime>", xml)]
            self.assertEqual([t for _, t in spoken], shown)
            self.assertEqual([s for s, _ in spoken], [w.question, *w.options])

    def test_every_weeks_options_have_four_distinct_pictures(self):
        from contentgen.art_options import option_svg
        kinds = set()
        for n in range(1, weeks.WEEKS + 1):
            with self.subTest(week=n):
                w = weeks.plan(n)
                pics = [t for t in plan.week_tasks(n) if "/Memory/option_" in t.path]
                self.assertEqual(sorted(t.path.rsplit("/", 1)[1] for t in pics),
                                 [f"option_{i}.png" for i in (1, 2, 3, 4)])
                self.assertEqual(len({t.recipe["svg"] for t in pics}), 4, w.option_pictures)
                kinds |= {k for k, _ in w.option_pictures}
                # The right answer's picture is what the question is about.
                kind, what = w.option_pictures[w.correct_option - 1]
                want = {"item": (w.goal, w.character), "colour": (ITEMS[w.goal].main,),
                        "sound": (w.character,), "legs": (weeks.ANIMAL_FACTS[w.character][1],),
                        "place": (weeks.ANIMAL_FACTS[w.character][2],)}[kind]
                self.assertIn(what, want)
        self.assertEqual(kinds, {"item", "colour", "sound", "legs", "place"})
        for place in [*{f[2] for f in weeks.ANIMAL_FACTS.values()}, *weeks.SILLY_PLACES]:
            self.assertTrue(option_svg(("place", place)).startswith("<svg"), place)

    def test_path_pictures_match_the_story(self):
        for w in ALL_WEEKS:
            self.assertEqual(w.path_images[0], w.goal)
            self.assertEqual(w.path_images[4], w.character)
            self.assertEqual(len(set(w.path_images)), 5)

    def test_portuguese_contractions(self):
        cases = [("carrot", "a", "à cenoura"), ("cheese", "a", "ao queijo"), ("grapes", "a", "às uvas"),
                 ("rabbit", "de", "do coelho"), ("cow", "de", "da vaca"), ("grapes", "", "as uvas")]
        for item, prep, want in cases:
            self.assertEqual(weeks.with_article(item, prep), want)
        self.assertEqual(weeks.colour_word("purple", "grapes"), "roxas")
        self.assertEqual(weeks.colour_word("blue", "hat"), "azul")
        self.assertEqual(ALL_WEEKS[0].title, "O Coelho e a Cenoura")
        self.assertEqual(ALL_WEEKS[0].path_objective, "Leva o coelho até à cenoura!")


class RecordLayoutTest(unittest.TestCase):
    def test_numbers(self):
        cases = [(0.5, "0.5"), (2.0, "2"), (1.5, "1.5"), (-240.0, "-240"), (0.00001, "1E-05"),
                 (1e16, "1E+16"), (0.1, "0.1"), (-719.5, "-719.5"), (7, "7"), (-3, "-3"), (0.0, "0")]
        for v, want in cases:
            self.assertEqual(records.format_number(v), want, v)

    def test_layout_of_the_title_record(self):
        xml = records.game_selection_setup("O Coelho & a <Cenoura>", "host_ana")
        self.assertEqual(xml, "\ufeff" + "\n".join([
            '<?xml version="1.0" encoding="utf-8"?>',
            '<GameSelectionSetup xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">',
            "  <Title>O Coelho &amp; a &lt;Cenoura&gt;</Title>",
            "  <Actor>host_ana</Actor>",
            "</GameSelectionSetup>"]))

    def test_empty_string_and_nesting(self):
        xml = records.shuffle_game_setup("", "final_1", [("pic_cat", True)])
        self.assertIn("\n  <Objective />\n", xml)
        self.assertIn("\n  <Options>\n    <ShuffleOption>\n      <FileName>pic_cat</FileName>\n"
                      "      <Correct>true</Correct>\n    </ShuffleOption>\n  </Options>\n", xml)

    def test_every_week_record_has_the_layout(self):
        roots = {"week_": "GameSelectionSetup", "Path/path_": "PathGameSetup",
                 "Memory/memory_": "MemoryGameSetup", "Shuffle/shuffle_": "ShuffleGameSetup"}
        for w in ALL_WEEKS:
            for name, xml in w.records().items():
                root = roots[name[:-2]]
                data = xml.encode("utf-8")
                self.assertTrue(data.startswith(b"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"))
                self.assertTrue(xml.endswith(f"</{root}>"))
                self.assertNotIn("\r", xml)
                self.assertEqual(ET.fromstring(data).tag, root)
                lines = xml[1:].split("\n")
                self.assertTrue(lines[1].startswith(f"<{root} xmlns:xsd="))
                for line in lines[2:-1]:
                    indent = len(line) - len(line.lstrip(" "))
                    self.assertTrue(indent >= 2 and indent % 2 == 0, line)
                    self.assertTrue(line.lstrip().startswith("<"), line)

    def test_path_record_fields_in_order(self):
        xml = ALL_WEEKS[0].records()["Path/path_01"]
        order = [xml.index(f"  <{f}>") for f in
                 ("Objective", "PathStart", "PathEnd", "ImagePositions", "ImageScales", "MazeLines")]
        self.assertEqual(order, sorted(order))
        self.assertEqual(xml.count("<PathNode>"), 4)
        self.assertEqual(xml.count("<Vector3>"), 10)
        self.assertEqual(xml.count("<string>"), 13)


class KeyListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        tasks = plan.builtin_tasks()
        for n in range(1, weeks.WEEKS + 1):
            tasks += plan.week_tasks(n)
        cls.tasks = tasks
        cls.keys = {}
        for t in tasks:
            if t.key:
                cls.keys.setdefault(t.key, []).append(t.kind)

    def test_required_built_in_keys_are_made(self):
        missing = [k for k in plan.REQUIRED_BUILTIN_KEYS if k not in self.keys]
        self.assertEqual(missing, [])

    def test_keys_named_by_records_are_made(self):
        for w in ALL_WEEKS:
            self.assertIn(f"GameSelection/{w.actor}", self.keys)
            self.assertIn(f"Shuffle/{w.final_audio}", self.keys)

    def test_week_packs_are_complete_and_names_unique_per_kind(self):
        for w in ALL_WEEKS:
            nn = w.nn
            root = f"WeekPacks/{nn}/"
            wanted = [f"week_{nn}", f"Path/path_{nn}", f"Memory/memory_{nn}", f"Shuffle/shuffle_{nn}",
                      f"Path/path_description_{nn}", f"Shuffle/shuffle_description_{nn}"]
            wanted += plan.WEEK_ASSETS + [f"Shuffle/{w.shuffle_file(n)}" for n, _ in w.shuffle_options]
            for k in wanted:
                self.assertIn(root + k, self.keys)
            # A pack is looked up by name alone: per kind, names must not repeat.
            seen = set()
            for key, kinds in self.keys.items():
                if key.startswith(root):
                    for kind in kinds:
                        name = (key.rsplit("/", 1)[1], kind)
                        self.assertNotIn(name, seen, key)
                        seen.add(name)

    def test_one_kind_per_key_and_unique_outputs(self):
        self.assertTrue(all(len(k) == 1 for k in self.keys.values()))
        paths = [t.path for t in self.tasks]
        self.assertEqual(len(paths), len(set(paths)))

    def test_manifest_lists_resources_by_key(self):
        with tempfile.TemporaryDirectory() as res:
            files = ["Sounds/error.wav", "UI/panel.png", "WeekPacks/07/week_07.xml", "WeekPacks/07/solution.json",
                     "color_team_1.json", "WeekPacks/07/Memory/loop.mp4", "notes.md", "Sounds/x.wav.123.tmp"]
            for f in files:
                os.makedirs(os.path.dirname(os.path.join(res, f)), exist_ok=True)
                open(os.path.join(res, f), "w").close()
            runner.write_manifest(res)
            with open(os.path.join(res, "manifest.txt")) as f:
                self.assertEqual(f.read(), "Sounds/error audio\nUI/panel picture\nWeekPacks/07/Memory/loop video\n"
                                           "WeekPacks/07/week_07 text\ncolor_team_1 material\n")

    def test_recipes_are_plain_data(self):
        # Fingerprints are taken over JSON; a recipe that does not serialise cannot be cached.
        for t in self.tasks:
            json.dumps(t.recipe)


if __name__ == "__main__":
    unittest.main()
