"""The layering check on a small fixture tree: which includes it lets through, which it
stops, and that it names the file and line."""
import os
import shutil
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
    ("packs/a.cpp", "#include <sodium.h>", None),
    ("core/a.cpp", "#include <sodium.h>", "libsodium headers belong in src/packs only"),
    ("packs/a.cpp", "#include <openssl/evp.h>", None),
    ("core/a.cpp", "#include <openssl/evp.h>", "OpenSSL headers belong in src/packs only"),
    ("backends/browser/a.cpp", "#include <emscripten/fetch.h>", None),
    ("app/web/a.cpp", "#include <emscripten.h>", None),
    ("engine/a.cpp", "#include <emscripten.h>",
     "emscripten headers belong in src/backends/browser and src/app only"),
    ("backends/sdl/a.cpp", "#include <zip.h>", "libzip"),
    ("games/maze/a.cpp", "#include <glm/glm.hpp>", "does not know"),
    ("games/maze/a.cpp", "#include <sys/stat.h>", None),
    ("games/maze/a.cpp", "#include <unistd.h>", None),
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


    def test_every_library_the_tree_uses_is_stopped_when_planted_outside_its_home(self):
        # The real tree passes; then one include per library, copied from where the tree
        # really uses it, is planted in a game, and each must be named with its line.
        real_src = os.path.join(HERE, "..", "..", "src")
        self.assertEqual(check_includes.check_tree(real_src), [])
        used = {}
        for root, _, files in os.walk(real_src):
            for name in sorted(files):
                if not name.endswith(check_includes.SOURCE_EXT):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = check_includes.INCLUDE.match(line)
                        lib = m and next((n for n, pat, _ in check_includes.THIRD_PARTY
                                          if pat.search(m.group(2))), None)
                        if lib:
                            used.setdefault(lib, line.strip())
        # No entry of the table is dead: the tree uses every library it names.
        self.assertEqual(sorted(used), sorted(n for n, _, _ in check_includes.THIRD_PARTY))
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            shutil.copytree(real_src, src)
            planted = [used[n] for n, _, _ in check_includes.THIRD_PARTY] + ["#include <glm/glm.hpp>"]
            make_tree(src, {"games/maze/planted.cpp": "\n".join(planted) + "\n"})
            run = subprocess.run([sys.executable, os.path.join(HERE, "check_includes.py"), src],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            lines = run.stdout.splitlines()
            self.assertEqual([l.split(": includes ")[0] for l in lines],
                             [f"src/games/maze/planted.cpp:{n}" for n in range(1, len(planted) + 1)])


if __name__ == "__main__":
    unittest.main()
