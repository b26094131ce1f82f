#pragma once
// The screens as the app opens them, for the benchmarks: one engine with the game's
// components, the media backends, week 7's pack (or the 1080p copy the report makes), the
// manager as the first scene leaves it, and a choice of drawing (none, the software
// surface headless screenshots use, or a window). One per process.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/script.h"
#include "packs/week_pack.h"
#include "backends/sdl/renderer.h"
#include "backends/sdl/sdl_backend.h"

namespace brivo::bench {

namespace fs = std::filesystem;

constexpr int kWeek = 7;

// The floor for a frame: one full-screen opaque picture, nothing else.
inline const char* kBackgroundScene = R"({"objects": [{"name": "Canvas", "pivot": [0, 0], "size": [1920, 1080],
  "children": [{"name": "Background", "pos": [960, 540], "size": [1920, 1080],
    "components": [{"type": "Image", "Sprite": "Backgrounds/memory", "RaycastTarget": false}]}]}]})";

// kList: the frame's draw list built and dropped, what the browser pays before it draws.
enum class Drawing { kNone, kSoftware, kWindow, kList };
inline const char* DrawingName(Drawing d) {
  return d == Drawing::kNone ? "step" : d == Drawing::kSoftware ? "software" : d == Drawing::kList ? "list" : "window";
}

class Rig {
  // First: the rig's engine, built before the rest; it ends in the destructor, before
  // the save writer and the log file.
  std::optional<EngineContext> engine_{std::in_place};

 public:
  EngineContext& engine() { return *engine_; }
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
    engine_->scenes.LoadScene(name);
    FrameLoop::Get().Step();
  }
  void OpenEmpty() {
    engine_->scenes.SetActiveScene(std::make_unique<Scene>("Empty"));
    FrameLoop::Get().Step();
  }
  void OpenBackground() {
    engine_->scenes.SetActiveScene(LoadSceneFromJson("Background", kBackgroundScene, "bench"));
    FrameLoop::Get().Step();
  }

  void RunFor(double s) { RunUntil(engine_->clock.NowSeconds() + s); }
  void RunUntil(double t) {
    while (engine_->clock.NowSeconds() + 1e-9 < t) FrameLoop::Get().Step();
  }

  // The week pack the screens play: week 7's, or the 1080p copy the report makes.
  bool UsePack(bool hd, std::string* why) {
    const char* hd_path = getenv("BRIVO_BENCH_HD_PACK");
    if (hd && (!hd_path || !*hd_path)) return *why = "BRIVO_BENCH_HD_PACK not set", false;
    std::string path = hd ? hd_path : week_pack_;
    if (path == pack_in_use_) return true;
    std::string error;
    auto p = WeekPack::Open(path, &error);
    if (!p) return *why = "week pack " + path + ": " + error, false;
    manager_->SetBrivoBundle(std::move(p));
    pack_in_use_ = path;
    return true;
  }
  const std::string& data_folder() const { return data_; }

  // Runs before each frame's input (after the script).
  std::function<void()> per_frame;

  // Sets how frames are drawn; false when that way is not available here.
  bool SetDrawing(Drawing d, std::string* why) {
    auto& loop = FrameLoop::Get();
    loop.before_frame = [this] {
      if (script_) script_->BeginFrame(engine_->clock.NowSeconds());
      if (per_frame) per_frame();
    };
    loop.draw = nullptr;
    if (d == Drawing::kSoftware) {
      if (!offscreen_) offscreen_ = sdl::Renderer::Offscreen(1920, 1080);
      if (!offscreen_) return *why = "no software renderer", false;
      loop.draw = [this] { offscreen_->Draw(BuildDrawList(engine_->scenes)); };
    } else if (d == Drawing::kList) {
      loop.draw = [this] { listed_ += BuildDrawList(engine_->scenes).size(); };
    } else if (d == Drawing::kWindow) {
      if (!WindowUp(why)) return false;
      loop.before_frame = [this] {
        sdl::SdlBackend::Of(*engine_).PumpEvents();
        if (script_) script_->BeginFrame(engine_->clock.NowSeconds());
        if (per_frame) per_frame();
      };
      loop.draw = [this] {
        sdl::SdlBackend::Of(*engine_).Present();
        sdl::SdlBackend::Of(*engine_).renderer().Finish();
      };
    }
    return true;
  }
  std::string WindowName() {
    if (!window_up_) return "";
    auto& r = sdl::SdlBackend::Of(*engine_).renderer();
    return Cat(r.name(), " ", r.width(), "x", r.height());
  }

  // Touches for the screen, timed from now.
  void Script(const std::string& text) {
    script_.reset();
    if (text.empty()) return;
    double now = engine_->clock.NowSeconds();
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
    RegisterGameComponents(engine_->registry);
    RegisterBackendComponents(engine_->registry);
    InstallMediaBackends(false);
    sdl::InstallPictureDecoder();
    InstallRecordSource();
    SetFileWriter(MakeBackgroundFileWriter());  // as the app saves
    Screen::SetSize(1920, 1080);
    dir_ = fs::temp_directory_path() / ("brivo-screens-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    data_ = dir_.string();
    files::SetDataFolder(dir_.string());
    Log::SetFile((dir_ / "brivo.log").string());
    Resources::SetRoots(DefaultResourceRoots());
    HomeGameManager::ActiveWeek() = kWeek;
    // The manager as the first scene leaves it; it then loads the home screen.
    Scene& s = engine_->scenes.SetActiveScene(std::make_unique<Scene>("Boot"));
    SceneObject* o = s.AddRoot(std::make_unique<SceneObject>("GameManager"));
    o->AddComponent<AudioSource>();
    manager_ = o->AddComponent<HomeGameManager>();
    FrameLoop::Get().Step();
    FrameLoop::Get().Step();
    const std::string pack = std::string(BRIVO_CONTENT_DIR) + "/server/Android/" + (kWeek < 10 ? "0" : "") +
                             std::to_string(kWeek);
    week_pack_ = pack;
    std::string error;
    if (!UsePack(false, &error)) error_ = error + " (build the packs target)";
  }
  friend struct std::default_delete<Rig>;
  ~Rig() {
    script_.reset();
    offscreen_.reset();
    if (window_up_) sdl::SdlBackend::Of(*engine_).Shutdown();
    engine_.reset();  // its save writer writes what is queued first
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
    if (!sdl::SdlBackend::Of(*engine_).Init(o, why)) return false;
    if (sdl::SdlBackend::Of(*engine_).renderer().software()) {
      sdl::SdlBackend::Of(*engine_).Shutdown();
      *why = "no accelerated renderer on this machine";
      return false;
    }
    window_up_ = true;
    return true;
  }

  static inline std::unique_ptr<Rig> instance_;
  fs::path dir_;
  std::string data_, week_pack_, pack_in_use_;
  HomeGameManager* manager_ = nullptr;
  std::unique_ptr<sdl::Renderer> offscreen_;
  size_t listed_ = 0;  // commands listed by kList, so the lists are not left unbuilt
  std::unique_ptr<ScriptRunner> script_;
  bool window_up_ = false;
  std::string error_;
};

}  // namespace brivo::bench
