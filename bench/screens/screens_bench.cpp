// Frame time per screen and scene changes, on the real scene files with a live manager and
// week 7's pack from the build's content, on the virtual clock as the headless app runs.
// A frame is timed three ways: FrameLoop::Step alone (what headless costs), with drawing
// into the software surface headless screenshots use, and presented in a window
// (accelerated where the machine has one). An empty scene with the same manager is the
// baseline. Each benchmark reports the median and the 99th percentile of its frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "games/maze/path_game.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "packs/week_pack.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/script.h"
#include "backends/sdl/renderer.h"
#include "backends/sdl/sdl_backend.h"
#include "screen_rig.h"
#include "engine/video_player.h"
#include "engine/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace brivo;
using Clock = std::chrono::steady_clock;
using bench::Drawing;
using bench::DrawingName;
using bench::kWeek;
using bench::Rig;

// Each screen as the manager opens it in the normal flow: state string and game number.
// The quiz waits on its intro still until the child touches it; the touch makes the
// question clip play, the quiz's busiest time.
struct ScreenCase {
  const char* name;
  const char* state;
  int game;
  const char* script;  // "T command", T in seconds after the scene loaded
  const char* scene = nullptr;  // the scene file, when not `name`
  bool trace = false;           // a finger traces the maze, one cell per frame
  bool hd = false;              // the 1080p pack (BRIVO_BENCH_HD_PACK) instead of week 7's
  // Video as a window run plays it: players show the newest frame ready and never wait
  // for the decoder; frames are paced at 60 per second of wall time, as with vsync.
  bool real_time = false;
  bool no_video = false;  // players keep time but decode nothing: the quiz's own frame
  const char* Scene() const { return scene ? scene : name; }
};
const ScreenCase kScreens[] = {
    {"HomeScreen", "popup", 0, ""},
    {"WeekSelection", "sound", 0, ""},
    {"GameSelection", "intro", 0, ""},
    {"Memory", "intro", 1, "0.5 tap 620 560"},
    {"Path", "intro", 2, ""},
    {"Shuffle", "intro", 3, ""},
};
// Frames of the same screens under other conditions; not scene-change cases.
const ScreenCase kVariants[] = {
    {"PathTracing", "intro", 2, "", "Path", true},
    {"Memory1080", "intro", 1, "0.5 tap 620 560", "Memory", false, true},
    {"MemoryRealTime", "intro", 1, "0.5 tap 620 560", "Memory", false, false, true},
    {"Memory1080RealTime", "intro", 1, "0.5 tap 620 560", "Memory", false, true, true},
    {"MemoryNoVideo", "intro", 1, "0.5 tap 620 560", "Memory", false, false, false, true},
};



struct Stats {
  double median = 0, p99 = 0, mean = 0;
};
Stats Summary(std::vector<double> ms) {
  Stats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.median = ms[ms.size() / 2];
  s.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  for (double v : ms) s.mean += v;
  s.mean /= static_cast<double>(ms.size());
  return s;
}

double TimedStep() {
  auto t0 = Clock::now();
  FrameLoop::Get().Step();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool IsEnd(const PathGame& game, int x, int y) {
  NodeType t = game.GetNodeType(PathNode(x, y));
  return t == NodeType::FINAL_CORRECT || t == NodeType::FINAL_INCORRECT;
}

// The cells from the maze's start to its farthest walkable cell that is not an exit, for a
// finger to trace: reaching an exit would end the run and time the celebration instead.
std::vector<Vec2> TracePath(const PathGame& game) {
  std::vector<Vec2> points;
  if (!game.setup) return points;
  using Grid = PathGame::Grid<int>;
  Grid from{};
  for (auto& col : from) col.fill(-1);
  const PathNode start = game.setup->PathStart;
  if (!PathGame::ValidCoordinate(start.X, start.Y)) return points;
  std::deque<PathNode> todo{start};
  from[start.X][start.Y] = start.X * PathGame::GRID_HEIGHT + start.Y;
  PathNode last = start;
  while (!todo.empty()) {
    PathNode n = todo.front();
    todo.pop_front();
    last = n;
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& step : d) {
      int x = n.X + step[0], y = n.Y + step[1];
      if (!PathGame::ValidCoordinate(x, y) || !game.IsWalkable(x, y) || IsEnd(game, x, y) || from[x][y] >= 0)
        continue;
      from[x][y] = n.X * PathGame::GRID_HEIGHT + n.Y;
      todo.push_back(PathNode(x, y));
    }
  }
  for (PathNode n = last;;) {
    points.push_back({PathGame::GRID_START_X + PathGame::GRID_OFFSET * static_cast<float>(n.X),
                      PathGame::GRID_START_Y - PathGame::GRID_OFFSET * static_cast<float>(n.Y)});
    if (n.X == start.X && n.Y == start.Y) break;
    int f = from[n.X][n.Y];
    n = PathNode(f / PathGame::GRID_HEIGHT, f % PathGame::GRID_HEIGHT);
  }
  std::reverse(points.begin(), points.end());
  return points;
}

// A finger down on the start cell, then out along the path a cell per frame and back.
void StartTracing(Rig& rig) {
  auto* script = rig.engine().scenes.Find("PathGameScript");
  PathGame* game = script ? script->GetComponent<PathGame>() : nullptr;
  auto points = std::make_shared<std::vector<Vec2>>(game ? TracePath(*game) : std::vector<Vec2>{});
  if (points->size() < 2) return;
  auto i = std::make_shared<size_t>(0);
  Input::Get().Push({InputEvent::Type::PointerDown, points->front(), {}, {}});
  rig.per_frame = [points, i] {
    const size_t n = points->size(), period = 2 * (n - 1);
    size_t k = ++*i % period;
    Input::Get().Push({InputEvent::Type::PointerMove, (*points)[k < n ? k : period - k], {}, {}});
  };
}

// kBackgroundPaced: the same frame paced at 60 per second of wall time, the floor of the
// real-time rows (a frame after a sleep finds colder caches).
enum class Floor { kNone, kEmpty, kBackground, kBackgroundPaced };

// The floor draws its picture in every frame: left unchanged, the offscreen renderer would
// leave it as drawn and draw nothing. Its alpha moves by a step no pixel shows.
void OpenRedrawnBackground(Rig& rig) {
  rig.OpenBackground();
  SceneObject* o = rig.engine().scenes.Find("Background");
  Image* img = o ? o->GetComponent<Image>() : nullptr;
  if (!img) return;
  rig.per_frame = [img] { img->color.a = img->color.a == 1.0f ? std::nextafter(1.0f, 0.0f) : 1.0f; };
}

// The frames' median and p99, the scene it ended on and, for a trace, the path's length.
void Report(benchmark::State& state, Rig& rig, const ScreenCase* screen, Drawing drawing,
            const std::vector<double>& ms) {
  Stats s = Summary(ms);
  state.counters["median_ms"] = s.median;
  state.counters["p99_ms"] = s.p99;
  Scene* now = rig.engine().scenes.ActiveScene();
  std::string label = DrawingName(drawing);
  if (drawing == Drawing::kWindow) label += Cat(" ", rig.WindowName());
  if (screen && screen->trace) {
    auto* script = rig.engine().scenes.Find("PathGameScript");
    auto* game = script ? script->GetComponent<PathGame>() : nullptr;
    state.counters["path_cells"] = game ? static_cast<double>(game->current_path_nodes().size()) : 0;
  }
  if (screen && (!now || now->name() != screen->Scene())) label += Cat(", left for ", now ? now->name() : "none");
  state.SetLabel(label);
}

// One second after the load goes untimed (first uploads, text rasterising, the intro's
// first sounds); then every frame is timed. The Google Benchmark time is the mean.
void BM_Screen(benchmark::State& state, const ScreenCase* screen, Drawing drawing, Floor floor) {
  Rig& rig = Rig::Get();
  if (!rig.ok()) return state.SkipWithError(rig.error().c_str());
  std::string why;
  if (!rig.UsePack(screen && screen->hd, &why)) return state.SkipWithError(why.c_str());
  if (!rig.SetDrawing(drawing, &why)) return state.SkipWithError(why.c_str());
  const bool real_time = (screen && screen->real_time) || floor == Floor::kBackgroundPaced;
  // The players the scene makes take their backend from here; none: the timing backend.
  InstallMediaBackends(real_time);
  if (screen && screen->no_video) VideoPlayer::SetBackendFactory(nullptr);
  if (screen)
    rig.Open(screen->Scene(), screen->state, screen->game);
  else if (floor == Floor::kBackground || floor == Floor::kBackgroundPaced)
    OpenRedrawnBackground(rig);
  else
    rig.OpenEmpty();
  rig.Script(screen ? screen->script : "");
  const auto tick = std::chrono::microseconds(16667);
  auto next = Clock::now();
  auto pace = [&] {
    if (!real_time) return;
    next += tick;
    std::this_thread::sleep_until(next);
    if (Clock::now() > next + tick) next = Clock::now();  // a late frame does not make the next ones hurry
  };
  for (int i = 0; i < 60; i++) {
    FrameLoop::Get().Step();
    pace();
  }
  if (screen && screen->trace) StartTracing(rig);
  std::vector<double> ms;
  for (auto _ : state) {
    double t = TimedStep();
    ms.push_back(t);
    // Which frames are the slow ones: BRIVO_BENCH_FRAMES=1 lists every timed frame.
    if (std::getenv("BRIVO_BENCH_FRAMES")) std::fprintf(stderr, "frame %zu %.3f ms\n", ms.size(), t);
    state.SetIterationTime(t / 1e3);
    pace();
  }
  rig.per_frame = nullptr;
  Input::Get().Push({InputEvent::Type::PointerUp, {}, {}, {}});
  Report(state, rig, screen, drawing, ms);
  rig.Script("");
  rig.SetDrawing(Drawing::kNone, &why);
  rig.UsePack(false, &why);
  if (real_time || (screen && screen->no_video)) {
    rig.OpenEmpty();  // its players go while their backend is still installed
    InstallMediaBackends(false);
  }
}

// A scene change as the manager asks for it, drawn into the software surface: the frame
// whose end loads the scene file (building, Awake, the manager's initialisation of the
// screen) and the first frame of the new scene (Start of its components). Measured from an
// empty scene, so unloading the old screen is not in it. The first load of a screen reads
// and decodes its pictures (first_ms); later loads find them cached.
void BM_SceneChange(benchmark::State& state, const ScreenCase* screen) {
  Rig& rig = Rig::Get();
  if (!rig.ok()) return state.SkipWithError(rig.error().c_str());
  std::string why;
  if (!rig.SetDrawing(Drawing::kSoftware, &why)) return state.SkipWithError(why.c_str());
  std::vector<double> ms;
  double first = -1;
  for (auto _ : state) {
    rig.OpenEmpty();
    FrameLoop::Get().Step();
    rig.manager()->ActiveGameNumber = screen->game;
    rig.manager()->scene_options = screen->state;
    auto t0 = Clock::now();
    rig.engine().scenes.LoadScene(screen->name);
    FrameLoop::Get().Step();
    FrameLoop::Get().Step();
    double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (first < 0) first = t;
    ms.push_back(t);
    state.SetIterationTime(t / 1e3);
  }
  Stats s = Summary(ms);
  state.counters["median_ms"] = s.median;
  state.counters["p99_ms"] = s.p99;
  state.counters["first_ms"] = first;
  rig.OpenEmpty();
  rig.SetDrawing(Drawing::kNone, &why);
}

// Keeps the disk busy: large writes, each flushed to the device, in the data folder.
class BusyDisk {
 public:
  explicit BusyDisk(const std::string& folder) : path_(folder + "/busy.bin") {
    thread_ = std::thread([this] {
      std::vector<char> block(4 << 20, 'x');
      while (!stop_) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        for (int i = 0; i < 8 && !stop_; i++)
          if (::write(fd, block.data(), block.size()) < 0) break;
        ::fsync(fd);
        ::close(fd);
      }
    });
  }
  ~BusyDisk() {
    stop_ = true;
    thread_.join();
    std::error_code ec;
    fs::remove(path_, ec);
  }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A frame in which the manager saves progress, as after each game won, with the disk busy
// (arg 1) or idle (arg 0). The goal is 20 ms for the worst frame.
void BM_SaveFrame(benchmark::State& state) {
  Rig& rig = Rig::Get();
  if (!rig.ok()) return state.SkipWithError(rig.error().c_str());
  rig.OpenEmpty();
  std::unique_ptr<BusyDisk> busy;
  if (state.range(0) == 1) busy = std::make_unique<BusyDisk>(rig.data_folder());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<double> ms;
  for (auto _ : state) {
    rig.per_frame = [&rig] { rig.manager()->SaveProgress(); };
    double t = TimedStep();
    rig.per_frame = nullptr;
    for (int i = 0; i < 5; i++) FrameLoop::Get().Step();
    ms.push_back(t);
    state.SetIterationTime(t / 1e3);
  }
  busy.reset();
  Stats s = Summary(ms);
  state.counters["median_ms"] = s.median;
  state.counters["p99_ms"] = s.p99;
  state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
  state.SetLabel(state.range(0) == 1 ? "disk busy" : "disk idle");
}

void Register() {
  // Scene changes first: their first load of each game screen is a cold one.
  for (const ScreenCase& s : kScreens)
    benchmark::RegisterBenchmark(("BM_SceneChange/" + std::string(s.name)).c_str(), BM_SceneChange, &s)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
  const Drawing modes[] = {Drawing::kNone, Drawing::kSoftware, Drawing::kWindow};
  const int frames[] = {300, 180, 120};
  for (int m = 0; m < 3; m++) {
    std::string mode = DrawingName(modes[m]);
    benchmark::RegisterBenchmark(("BM_Screen/Empty/" + mode).c_str(), BM_Screen, nullptr, modes[m], Floor::kEmpty)
        ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Screen/Background/" + mode).c_str(), BM_Screen, nullptr, modes[m],
                                 Floor::kBackground)
        ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
    if (modes[m] == Drawing::kSoftware)
      benchmark::RegisterBenchmark(("BM_Screen/BackgroundPaced/" + mode).c_str(), BM_Screen, nullptr, modes[m],
                                   Floor::kBackgroundPaced)
          ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
    for (const ScreenCase& s : kScreens)
      benchmark::RegisterBenchmark(("BM_Screen/" + std::string(s.name) + "/" + mode).c_str(), BM_Screen, &s, modes[m],
                                   Floor::kNone)
          ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
    if (modes[m] == Drawing::kSoftware)
      for (const ScreenCase& s : kVariants)
        benchmark::RegisterBenchmark(("BM_Screen/" + std::string(s.name) + "/" + mode).c_str(), BM_Screen, &s,
                                     modes[m], Floor::kNone)
            ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
  }
  // The traced maze's draw list alone: the browser builds it for every frame it draws.
  benchmark::RegisterBenchmark("BM_Screen/PathTracing/list", BM_Screen, &kVariants[0], Drawing::kList, Floor::kNone)
      ->UseManualTime()->Iterations(180)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SaveFrame", BM_SaveFrame)
      ->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Rig::Shutdown();
  return 0;
}
