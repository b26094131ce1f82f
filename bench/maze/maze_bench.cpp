// The maze's per-frame pointer handling while a child drags (with the finger tolerance, with
// the exact pointer rule, with a shaky finger), and redrawing the grid.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/home_game_manager.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "games/maze/path_game.h"
#include "games/maze/register_maze.h"
#include "engine/engine_context.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"

namespace {
namespace fs = std::filesystem;
using namespace brivo;

// The Path scene on placeholder art, with a maze whose row 5 is one long corridor and
// whose other rows alternate walls and corridors (a busy grid to draw).
class MazeRig {
 public:
  EngineContext engine_;  // first: the rig's engine, built before and gone after the rest

  MazeRig() {
    std::string tmpl = (fs::temp_directory_path() / "brivo-maze-bench-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data()) ? tmpl : "brivo-maze-bench";
    Log::SetStderr(false);
    RegisterEngineComponents(engine_.registry);
    RegisterCoreComponents(engine_.registry);
    RegisterReadingComponents(engine_.registry);
    RegisterMazeComponents(engine_.registry);
    InstallRecordSource();
    Screen::SetSize(1920, 1080);
    for (const char* key : {"Path/maze_normal", "Path/maze_round", "Path/maze_empty", "Path/path_circle",
                            "Path/marker_start", "Path/marker_exit", "UI/Buttons/back", "UI/panel",
                            "UI/Buttons/speak", "Shuffle/correct", "Shuffle/incorrect", "Common/StarYellow"})
      Write(std::string(key) + ".png", "png");
    PathGameSetup s;
    s.PathStart = PathNode(0, 5);
    s.PathEnd = {PathNode(30, 0), PathNode(30, 2), PathNode(30, 8), PathNode(30, 10)};
    for (size_t y = 0; y < s.MazeLines.size(); y++) s.MazeLines[y] = y % 2 ? std::string(31, '#') : "# # # # # # # # # # # # # # # #";
    s.MazeLines[4] = s.MazeLines[6] = std::string(31, ' ');
    s.MazeLines[5] = std::string(31, '#');
    fs::create_directories(root_ + "/WeekPacks/07/Path");
    s.saveXml(root_ + "/WeekPacks/07/Path/path_07.xml");
    Resources::SetRoots({root_, std::string(BRIVO_SOURCE_DIR) + "/assets"});
    HomeGameManager::USE_LOCAL_RESOURCES() = true;
    HomeGameManager::ActiveWeek() = 7;
    engine_.scenes.SetActiveScene(engine_.scenes.BuildScene("Path"));
    game = engine_.scenes.Find("PathGameScript")->GetComponent<PathGame>();
    game->Initialize(true);
    game->StartGame();
    FrameLoop::Get().Step();
  }
  ~MazeRig() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static Vec2 Cell(int x, int y) { return {240.5f + 48.0f * x, 668.5f - 48.0f * y}; }

  PathGame* game = nullptr;

 private:
  std::string root_;
};

// Where the pointer is in frame i of a drag along row 5: out to column 29 and back to 1,
// so the path grows a cell per frame and is then taken back a cell per frame.
int DragColumn(int64_t i) {
  const int64_t phase = i % 56;
  return static_cast<int>(phase < 28 ? phase + 1 : 56 - phase + 1);
}

void BM_ProcessGameDragging(benchmark::State& state) {
  MazeRig rig;
  Input::Get().SetHeld(true);
  Input::Get().SetPointer(MazeRig::Cell(0, 5));
  rig.game->ProcessGame();  // the path begins on the start cell
  int64_t i = 0;
  for (auto _ : state) {
    Input::Get().SetPointer(MazeRig::Cell(DragColumn(i++), 5));
    rig.game->ProcessGame();
    rig.engine_.scenes.FlushDestroys();  // taken-back circles go at the end of each frame
  }
  state.counters["path_cells"] = static_cast<double>(rig.game->current_path_nodes().size());
}

// The same drag with the exact pointer rule (no finger tolerance).
void BM_ExactPointerDragging(benchmark::State& state) {
  MazeRig rig;
  rig.game->FingerTolerance = 0;
  Input::Get().SetHeld(true);
  Input::Get().SetPointer(MazeRig::Cell(0, 5));
  rig.game->ProcessGame();
  int64_t i = 0;
  for (auto _ : state) {
    Input::Get().SetPointer(MazeRig::Cell(DragColumn(i++), 5));
    rig.game->ProcessGame();
    rig.engine_.scenes.FlushDestroys();
  }
}

// A shaky finger on the same drag: each touch lands up to about a cell off row 5, over the
// walls beside it, so every frame goes through the tolerance's search.
void BM_ShakyFingerDragging(benchmark::State& state) {
  MazeRig rig;
  Input::Get().SetHeld(true);
  Input::Get().SetPointer(MazeRig::Cell(0, 5));
  rig.game->ProcessGame();
  int64_t i = 0;
  for (auto _ : state) {
    const Vec2 p = MazeRig::Cell(DragColumn(i), 5);
    const float off = static_cast<float>((i * 37) % 17 - 8) * 5.0f;  // -40 .. 40 design units
    i++;
    Input::Get().SetPointer({p.x + off * 0.5f, p.y + off});
    rig.game->ProcessGame();
    rig.engine_.scenes.FlushDestroys();
  }
  state.counters["path_cells"] = static_cast<double>(rig.game->current_path_nodes().size());
}

void BM_ProcessGameHolding(benchmark::State& state) {
  MazeRig rig;
  Input::Get().SetHeld(true);
  Input::Get().SetPointer(MazeRig::Cell(0, 5));
  rig.game->ProcessGame();
  Input::Get().SetPointer(MazeRig::Cell(12, 5));
  rig.game->ProcessGame();
  for (auto _ : state) rig.game->ProcessGame();  // same cell: filtered out
}

// A whole engine frame while dragging (input, grid layout, routines, destroys).
void BM_FrameDragging(benchmark::State& state) {
  MazeRig rig;
  Input::Get().Push({InputEvent::Type::PointerDown, MazeRig::Cell(0, 5), {}, {}});
  FrameLoop::Get().Step();
  int64_t i = 0;
  for (auto _ : state) {
    Input::Get().Push({InputEvent::Type::PointerMove, MazeRig::Cell(DragColumn(i++), 5), {}, {}});
    FrameLoop::Get().Step();
  }
}

void BM_DrawMaze(benchmark::State& state) {
  MazeRig rig;
  for (auto _ : state) benchmark::DoNotOptimize(rig.game->DrawMaze());
}

BENCHMARK(BM_ProcessGameDragging);
BENCHMARK(BM_ProcessGameHolding);
BENCHMARK(BM_FrameDragging);
BENCHMARK(BM_DrawMaze);
BENCHMARK(BM_ExactPointerDragging);
BENCHMARK(BM_ShakyFingerDragging);

}  // namespace
