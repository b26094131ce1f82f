"""The layering check on a small fixture tree: which includes it lets through, which it
stops, and that it names the file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

import check_includes

HERE = os.path.dirname(os.path.abspath(__file__))

# (file under src/, include line, None when allowed, else a word of the complaint)
CASES = [
    ("games/maze/a.cpp", '#include "core/sprite_game.h"', None),
    ("games/maze/a.cpp", '#include "components/b.h"', None),
    ("games/maze/model/a.h", '#include "games/maze/b.h"', None),
    ("games/maze/a.cpp", '#include "b.h"', None),
    ("games/maze/a.cpp", "#include <vector>", None),
    ("games/maze/a.cpp", "#include <net/if.h>", None),
    ("games/maze/a.cpp", '#include "games/quiz/b.h"', "games/maze may include only"),
    ("games/maze/a.cpp", '#include "backends/sdl/b.h"', "games/maze may include only"),
    ("games/maze/a.cpp", '#include "../../backends/sdl/b.h"', "games/maze may include only"),
    ("games/maze/a.cpp", "#include <SDL2/SDL.h>", "SDL headers belong in src/backends/sdl"),
    ("games/maze/a.cpp", "  #  include <libavcodec/avcodec.h>", "FFmpeg"),
    ("screens/a.cpp", "#include <curl/curl.h>", "curl"),
    ("core/a.cpp", "#include <zip.h>", "libzip"),
    ("content/a.cpp", "#include <pugixml.hpp>", "pugixml"),
    ("components/a.cpp", "#include <nlohmann/json.hpp>", "nlohmann"),
    ("app/a.cpp", "#include <SDL.h>", "SDL"),
    ("core/a.h", '#include "screens/b.h"', "core may include only"),
    ("engine/a.cpp", '#include "packs/b.h"', "engine may include only"),
    ("engine/a.cpp", "#include <nlohmann/json.hpp>", None),
    ("engine/xml/a.cpp", "#include <pugixml.hpp>", None),
    ("packs/a.cpp", "#include <zip.h>", None),
    ("backends/curl/a.cpp", "#include <curl/curl.h>", None),
    ("backends/ffmpeg/a.cpp", "#include <libswscale/swscale.h>", None),
    ("backends/sdl/a.cpp", "#include <SDL_ttf.h>", None),
    ("app/a.cpp", '#include "backends/sdl/b.h"', None),
    ("app/a.cpp", "#include <CLI/CLI.hpp>", None),
    ("games/maze/a.cpp", "#include <CLI/CLI.hpp>", "CLI11"),
    ("backends/metal/a.cpp", "#include <vector>", "has no layer"),
    ("games/maze/a.cpp", '#include "missing/b.h"', "not a header of src/"),
]

# Headers the cases name, so that relative includes resolve.
HEADERS = ["core/sprite_game.h", "components/b.h", "games/maze/b.h", "games/quiz/b.h", "screens/b.h",
           "backends/sdl/b.h", "packs/b.h"]


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class CheckIncludes(unittest.TestCase):
    def test_table(self):
        for rel, line, complaint in CASES:
            with self.subTest(file=rel, include=line), tempfile.TemporaryDirectory() as src:
                make_tree(src, {h: "#pragma once\n" for h in HEADERS})
                make_tree(src, {rel: "// fixture\n" + line + "\n"})
                problems = check_includes.check_file(src, rel)
                if complaint is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(complaint, problems[0])

    def test_a_wrong_include_fails_the_run_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as src:
            make_tree(src, {
                "core/sprite_game.h": "#pragma once\n#include <vector>\n",
                "games/maze/path_game.cpp": '#include "core/sprite_game.h"\n\n#include <SDL2/SDL.h>\n',
            })
            run = subprocess.run([sys.executable, os.path.join(HERE, "check_includes.py"), src],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertTrue(run.stdout.startswith("src/games/maze/path_game.cpp:3: includes <SDL2/SDL.h>"), run.stdout)

            os.remove(os.path.join(src, "games/maze/path_game.cpp"))
            run = subprocess.run([sys.executable, os.path.join(HERE, "check_includes.py"), src],
                                 capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
