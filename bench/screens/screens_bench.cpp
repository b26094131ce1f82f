// Frame time per screen and scene changes, on the real scene files with a live manager and
// week 7's pack from the build's content, on the virtual clock as the headless app runs.
// A frame is timed three ways: FrameLoop::Step alone (what headless costs), with drawing
// into the software surface headless screenshots use, and presented in a window
// (accelerated where the machine has one). An empty scene with the same manager is the
// baseline. Each benchmark reports the median and the 99th percentile of its frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/pack/week_pack.h"
#include "platform/resources.h"
#include "platform/scene_manager.h"
#include "platform/screen.h"
#include "platform/script.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace brivo;
using Clock = std::chrono::steady_clock;

constexpr int kWeek = 7;

// Each screen as the manager opens it in the normal flow: state string and game number.
// The quiz waits on its intro still until the child touches it; the touch makes the
// question clip play, the quiz's busiest time.
struct ScreenCase {
  const char* name;
  const char* state;
  int game;
  const char* script;  // "T command", T in seconds after the scene loaded
};
const ScreenCase kScreens[] = {
    {"HomeScreen", "popup", 0, ""},
    {"WeekSelection", "sound", 0, ""},
    {"GameSelection", "intro", 0, ""},
    {"Memory", "intro", 1, "0.5 tap 620 560"},
    {"Path", "intro", 2, ""},
    {"Shuffle", "intro", 3, ""},
};

enum class Drawing { kNone, kSoftware, kWindow };
const char* DrawingName(Drawing d) {
  return d == Drawing::kNone ? "step" : d == Drawing::kSoftware ? "software" : "window";
}

class Rig {
 public:
  static Rig& Get() {
    if (!instance_) instance_.reset(new Rig);
    return *instance_;
  }
  // Before the engine's own statics go.
  static void Shutdown() { instance_.reset(); }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Loads a scene through the scene manager (deferred to the end of the frame) and runs
  // the frame that loads it.
  void Open(const std::string& name, const std::string& state, int game) {
    manager_->ActiveGameNumber = game;
    manager_->scene_options = state;
    SceneManager::Get().LoadScene(name);
    FrameLoop::Get().Step();
  }
  void OpenEmpty() {
    SceneManager::Get().SetActiveScene(std::make_unique<Scene>("Empty"));
    FrameLoop::Get().Step();
  }

  // Sets how frames are drawn; false when that way is not available here.
  bool SetDrawing(Drawing d, std::string* why) {
    auto& loop = FrameLoop::Get();
    loop.before_frame = [this] {
      if (script_) script_->BeginFrame(EngineClock().NowSeconds());
    };
    loop.draw = nullptr;
    if (d == Drawing::kSoftware) {
      if (!offscreen_) offscreen_ = sdl::Renderer::Offscreen(1920, 1080);
      if (!offscreen_) return *why = "no software renderer", false;
      loop.draw = [this] { offscreen_->Draw(BuildDrawList()); };
    } else if (d == Drawing::kWindow) {
      if (!WindowUp(why)) return false;
      loop.before_frame = [this] {
        sdl::SdlBackend::Get().PumpEvents();
        if (script_) script_->BeginFrame(EngineClock().NowSeconds());
      };
      loop.draw = [] {
        sdl::SdlBackend::Get().Present();
        sdl::SdlBackend::Get().renderer().Finish();
      };
    }
    return true;
  }
  std::string WindowName() const {
    if (!window_up_) return "";
    auto& r = sdl::SdlBackend::Get().renderer();
    return Cat(r.name(), " ", r.width(), "x", r.height());
  }

  // Touches for the screen, timed from now.
  void Script(const std::string& text) {
    script_.reset();
    if (text.empty()) return;
    double now = EngineClock().NowSeconds();
    double at = std::stod(text);
    std::string line = Cat(now + at, text.substr(text.find(' ')));
    ScriptError err;
    auto cmds = ParseScript(line + "\n", &err);
    if (cmds) script_ = std::make_unique<ScriptRunner>(std::move(*cmds));
  }

  HomeGameManager* manager() { return manager_; }

 private:
  Rig() {
    Log::SetStderr(getenv("BRIVO_BENCH_LOG") != nullptr);  // the engine's log, to see what ran
    RegisterGameComponents();
    RegisterBackendComponents();
    InstallMediaBackends(false);
    sdl::InstallPictureDecoder();
    InstallRecordSource();
    FrameLoop::Get().Reset();
    Screen::SetSize(1920, 1080);
    dir_ = fs::temp_directory_path() / ("brivo-screens-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    files::SetDataFolder(dir_.string());
    Log::SetFile((dir_ / "brivo.log").string());
    Resources::SetRoots(DefaultResourceRoots());
    HomeGameManager::start_scene.clear();
    HomeGameManager::USE_LOCAL_RESOURCES = false;
    HomeGameManager::ActiveWeek = kWeek;
    // The manager as the first scene leaves it; it then loads the home screen.
    Scene& s = SceneManager::Get().SetActiveScene(std::make_unique<Scene>("Boot"));
    SceneObject* o = s.AddRoot(std::make_unique<SceneObject>("GameManager"));
    o->AddComponent<AudioSource>();
    manager_ = o->AddComponent<HomeGameManager>();
    FrameLoop::Get().Step();
    FrameLoop::Get().Step();
    const std::string pack = std::string(BRIVO_BINARY_DIR) + "/content/server/Android/" + (kWeek < 10 ? "0" : "") +
                             std::to_string(kWeek);
    std::string error;
    auto p = WeekPack::Open(pack, &error);
    if (!p) {
      error_ = "week pack " + pack + ": " + error + " (build the packs target)";
      return;
    }
    manager_->SetBrivoBundle(std::move(p));
  }
  friend struct std::default_delete<Rig>;
  ~Rig() {
    script_.reset();
    FrameLoop::Get().Reset();
    offscreen_.reset();
    if (window_up_) sdl::SdlBackend::Get().Shutdown();
    Log::SetFile("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool WindowUp(std::string* why) {
    if (window_up_) return true;
    // Without a display the offscreen video driver still gives an accelerated context when
    // the GL stack has one.
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sdl::BackendOptions o;
    o.width = 1920;
    o.height = 1080;
    o.vsync = false;
    if (!sdl::SdlBackend::Get().Init(o, why)) return false;
    if (sdl::SdlBackend::Get().renderer().software()) {
      sdl::SdlBackend::Get().Shutdown();
      *why = "no accelerated renderer on this machine";
      return false;
    }
    window_up_ = true;
    return true;
  }

  static inline std::unique_ptr<Rig> instance_;
  fs::path dir_;
  HomeGameManager* manager_ = nullptr;
  std::unique_ptr<sdl::Renderer> offscreen_;
  std::unique_ptr<ScriptRunner> script_;
  bool window_up_ = false;
  std::string error_;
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

// One second after the load goes untimed (first uploads, text rasterising, the intro's
// first sounds); then every frame is timed. The Google Benchmark time is the mean.
void BM_Screen(benchmark::State& state, const ScreenCase* screen, Drawing drawing) {
  Rig& rig = Rig::Get();
  if (!rig.ok()) return state.SkipWithError(rig.error().c_str());
  std::string why;
  if (!rig.SetDrawing(drawing, &why)) return state.SkipWithError(why.c_str());
  if (screen)
    rig.Open(screen->name, screen->state, screen->game);
  else
    rig.OpenEmpty();
  rig.Script(screen ? screen->script : "");
  for (int i = 0; i < 60; i++) FrameLoop::Get().Step();
  std::vector<double> ms;
  for (auto _ : state) {
    double t = TimedStep();
    ms.push_back(t);
    state.SetIterationTime(t / 1e3);
  }
  Stats s = Summary(ms);
  state.counters["median_ms"] = s.median;
  state.counters["p99_ms"] = s.p99;
  Scene* now = SceneManager::Get().ActiveScene();
  std::string label = DrawingName(drawing);
  if (drawing == Drawing::kWindow) label += Cat(" ", rig.WindowName());
  if (screen && (!now || now->name() != screen->name)) label += Cat(", left for ", now ? now->name() : "none");
  state.SetLabel(label);
  rig.Script("");
  rig.SetDrawing(Drawing::kNone, &why);
}

// A scene change as the manager asks for it: the frame whose end loads the scene file
// (building, Awake, the manager's initialisation of the screen) and the first frame of the
// new scene (Start of its components). Measured from an empty scene, so unloading the old
// screen is not in it. The first load of a screen reads and decodes its pictures
// (first_ms); later loads find them cached.
void BM_SceneChange(benchmark::State& state, const ScreenCase* screen) {
  Rig& rig = Rig::Get();
  if (!rig.ok()) return state.SkipWithError(rig.error().c_str());
  std::vector<double> ms;
  double first = -1;
  for (auto _ : state) {
    rig.OpenEmpty();
    FrameLoop::Get().Step();
    rig.manager()->ActiveGameNumber = screen->game;
    rig.manager()->scene_options = screen->state;
    auto t0 = Clock::now();
    SceneManager::Get().LoadScene(screen->name);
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
    benchmark::RegisterBenchmark(("BM_Screen/Empty/" + mode).c_str(), BM_Screen, nullptr, modes[m])
        ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
    for (const ScreenCase& s : kScreens)
      benchmark::RegisterBenchmark(("BM_Screen/" + std::string(s.name) + "/" + mode).c_str(), BM_Screen, &s, modes[m])
          ->UseManualTime()->Iterations(frames[m])->Unit(benchmark::kMillisecond);
  }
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
