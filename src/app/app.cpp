#include "app/app.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/backends.h"
#include "app/cache_store.h"
#include "app/paced_downloads.h"
#include "app/pack_key.h"
#include "app/register_game.h"
#include "core/game_settings.h"
#include "core/home_game_manager.h"
#include "core/pack_updates.h"
#include "core/register.h"
#include "core/week_fetch.h"
#include "engine/clock.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "packs/download.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/script.h"
#ifdef __EMSCRIPTEN__
#include "backends/browser/fetch_download.h"
#else
#include "backends/curl/curl_download.h"
#endif
#include "packs/index_recheck.h"
#include "packs/pack_index.h"
#include "packs/pack_names.h"
#include "packs/pack_signature.h"
#include "packs/pack_versions.h"
#include "validation/week_validator.h"

namespace brivo {
namespace fs = std::filesystem;

std::vector<std::string> DefaultResourceRoots() {
  return {std::string(BRIVO_SOURCE_DIR) + "/assets", std::string(BRIVO_CONTENT_DIR) + "/resources"};
}

std::string DefaultContentUrl() { return "file://" + std::string(BRIVO_CONTENT_DIR) + "/server/"; }

namespace {

// Fetches the start week's pack before the start scene loads, as a week touch would.
class StartFetch {
 public:
  StartFetch(RoutineScheduler& routines, SceneManager& scenes) : routines_(routines), scenes_(scenes) {}
  ~StartFetch() { routines_.StopOwnedBy(this); }
  StartFetch(const StartFetch&) = delete;
  StartFetch& operator=(const StartFetch&) = delete;

  void Begin(const std::string& scene) {
    scene_ = scene;
    DownloadService* service = HomeGameManager::download_service();
    if (HomeGameManager::USE_LOCAL_RESOURCES() || !service || scene == "HomeScreen" ||
        scene == "ProgramScreen" || scene == "WeekSelection") {
      scenes_.LoadScene(scene);
      return;
    }
    std::string url = BeginWeekFetch(*service, HomeGameManager::ActiveWeek());
    WhenFetched(routines_, this, service->Fetch(url, 0), [this](const DownloadRequest& r) { Arrived(r); });
  }
  // Why the start scene could not start (its pack did not come): the run stops with it.
  const std::string& failure() const { return failure_; }

 private:
  void Arrived(const DownloadRequest& request) {
    if (std::string error = InstallFetchedPack(request); !error.empty()) {
      Log::Info("Week pack for the start scene failed: ", error);
      failure_ = error;
      return;
    }
    scenes_.LoadScene(scene_);
  }

  RoutineScheduler& routines_;
  SceneManager& scenes_;
  std::string scene_;
  std::string failure_;
};

// Packs must carry the signature of the key the app was built with and pass the
// validator's checks before they are cached or played.
#ifndef __EMSCRIPTEN__
// On the download worker, when a pack offered is not the version last seen: the index may
// have moved on since the last check (a week published today, fetched again after a
// removal), so it is asked for once more before the pack is refused.
std::function<void()> IndexRecheck(const std::string& base_url, const TransferSettings& settings,
                                   PackVersions& versions) {
  return [base_url, settings, &versions] {
    std::atomic<bool> no{false};
    std::string text, signature;
    TransferResult r = TransferToMemory(PackIndexAddress(base_url), &text, 64 * 1024, settings, no);
    if (r.error.empty()) r = TransferToMemory(PackIndexSignatureAddress(base_url), &signature, 4096, settings, no);
    auto key = ParsePackPublicKey(kPackPublicKeyHex);
    TakeRecheckedIndex(r.error, text, signature, key ? &*key : nullptr, versions);
  };
}
#endif

PackTrust PackTrustForApp(PackVersions& versions, std::function<void()> recheck = {}) {
  PackTrust trust;
  // Only the pack the programme's index names for the highest version seen of its week.
  trust.admit = [&versions, recheck](const std::string&, const std::string& name,
                                     const std::string& sha) -> std::string {
    if (name.empty() || name.size() > 2 || name.find_first_not_of("0123456789") != std::string::npos) return {};
    const int week = std::stoi(name);
    if (recheck && !versions.Admits(week, sha)) recheck();
    return versions.Admit(week, sha);
  };
  if (auto key = ParsePackPublicKey(kPackPublicKeyHex))
    trust.public_key = *key;
  else
    Log::Error("The built-in week-pack key is not valid: every week pack will be refused");
  trust.check = [](WeekPack& pack) -> std::string {
    const std::string& name = pack.Name();
    if (name.empty() || name.size() > 2 || name.find_first_not_of("0123456789") != std::string::npos)
      return "The week pack has no week's name (\"" + name + "\") and was refused.";
    ValidationReport report = ValidateWeekPack(std::stoi(name), pack);
    if (report.ok()) return {};
    for (const auto& e : report.errors) Log::Info("Week pack check failed: ", name, ": ", e);
    return "The week pack failed its content checks (" + report.errors.front() + ") and was refused.";
  };
  return trust;
}

// Saves go to a thread of their own while the app runs; whatever is still queued is
// written before RunApp returns, on every way out.
class SaveWriterScope {
 public:
  SaveWriterScope() {
#ifndef __EMSCRIPTEN__
    SetFileWriter(MakeBackgroundFileWriter());
#endif
    // The browser build has no threads: its saves stay on the frame thread.
  }
  ~SaveWriterScope() {
    if (FileWriter* w = InstalledFileWriter()) {
      w->Flush();
      w->ReportFailures();
    }
    SetFileWriter(nullptr);
  }
  SaveWriterScope(const SaveWriterScope&) = delete;
  SaveWriterScope& operator=(const SaveWriterScope&) = delete;
};

void RegisterAll(Registry& r) {
  RegisterGameComponents(r);
  RegisterBackendComponents(r);
}

// The run's settings, set once here; the manager and the screens read them.
GameSettings& ApplyOptions(const AppOptions& o, EngineContext& engine) {
  GameSettings& settings = GameSettings::Of(engine);
  settings.editing_mode = o.setup_mode;
  settings.fast_mode = o.fast;
  settings.use_local_resources = o.local_resources;
  settings.content_base_url = o.content_url;
  if (!settings.content_base_url.empty() && settings.content_base_url.back() != '/') settings.content_base_url += '/';
  settings.start_scene = o.scene;
  settings.start_week = o.week;
  if (!o.partner_url.empty()) settings.partner_url = o.partner_url;
  return settings;
}

// The engine may outlive this run; the services the run lends the settings do not, on
// every way out.
class LentServices {
 public:
  explicit LentServices(GameSettings& settings) : settings_(settings) {}
  ~LentServices() {
    settings_.download_service = nullptr;
    settings_.pack_store = nullptr;
    settings_.pack_updates = nullptr;
    settings_.before_start_scene = nullptr;
  }
  LentServices(const LentServices&) = delete;
  LentServices& operator=(const LentServices&) = delete;

 private:
  GameSettings& settings_;
};

// The platform's download service, on the pack trust of the app.
auto MakeDownloads(const AppOptions& o, const std::string& base_url, PackVersions& versions) {
#ifdef __EMSCRIPTEN__
  web::IndexRecheckSource recheck;
  if (!o.local_resources) {
    recheck.index_url = PackIndexAddress(base_url);
    recheck.signature_url = PackIndexSignatureAddress(base_url);
    recheck.wanted = [&versions](const std::string& name, const std::string& sha) {
      return IndexRecheckWanted(versions, name, sha);
    };
    recheck.take = [&versions](const std::string& error, const std::string& text, const std::string& signature) {
      auto key = ParsePackPublicKey(kPackPublicKeyHex);
      TakeRecheckedIndex(error, text, signature, key ? &*key : nullptr, versions);
    };
  }
  return std::make_unique<web::FetchDownloadService>(o.cache_dir, PackTrustForApp(versions), std::move(recheck));
#else
  TransferSettings transfers;
  transfers.ca_file = o.ca_file;
  return std::make_unique<CurlDownloadService>(
      o.cache_dir.empty() ? DefaultCacheFolder() : o.cache_dir, transfers,
      PackTrustForApp(versions, o.local_resources ? std::function<void()>()
                                                  : IndexRecheck(base_url, transfers, versions)));
#endif
}

// The headless script, or null with the reason on stderr.
std::unique_ptr<ScriptRunner> LoadScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "brivo: cannot read script %s\n", path.c_str());
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  ScriptError err;
  auto cmds = ParseScript(ss.str(), &err);
  if (!cmds) {
    std::fprintf(stderr, "brivo: %s:%d: %s\n", path.c_str(), err.line, err.message.c_str());
    return nullptr;
  }
  return std::make_unique<ScriptRunner>(std::move(*cmds));
}

void SetUpClock(const AppOptions& o, EngineContext& engine, bool headless) {
  engine.clock.SetVirtual(headless, 60);
  if (o.calendar_start > 0) engine.clock.SetCalendarStart(o.calendar_start);
  // Headless runs keep the fixed seed so scripts find the same shuffles every run.
  if (!headless) RandomSource::Engine().Seed((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
  if (headless) Screen::SetSize(o.screen_width, o.screen_height);
}

// One run's frames: what the frame loop calls at the start and the end of each, what the
// app does as scenes load, and when the run stops.
class AppRun {
 public:
  AppRun(const AppOptions& o, EngineContext& engine, Backend& backend, ScriptRunner* script,
         PackUpdates& updates, bool headless)
      : o_(o), engine_(engine), backend_(backend), script_(script), updates_(updates),
        headless_(headless), keep_packs_fresh_(!o.local_resources), start_(engine.routines, engine.scenes) {
    // Start-up timing (bench/): BRIVO_EXIT_AFTER_FRAMES=N logs "First frame drawn" at the
    // end of the first frame's draw and quits after N frames.
    const char* exit_after = std::getenv("BRIVO_EXIT_AFTER_FRAMES");
    frames_to_quit_ = exit_after ? std::strtol(exit_after, nullptr, 10) : 0;
    if (script_) {
      script_->on_screenshot = [this](const std::string& name) { pending_shot_ = name; };
      script_->on_quit = [this] { engine_.frame_loop.RequestQuit(); };
    }
    GameSettings::Of(engine_).before_start_scene = [this](const std::string& s) { start_.Begin(s); };
    scene_handler_ = engine_.scenes.sceneLoaded.Add([this](Scene& s) { OnSceneLoaded(s); });
    engine_.frame_loop.before_frame = [this] { BeforeFrame(); };
    engine_.frame_loop.draw = [this] { Draw(); };
  }
  ~AppRun() {
    engine_.scenes.sceneLoaded.Remove(scene_handler_);
    GameSettings::Of(engine_).before_start_scene = nullptr;
    engine_.frame_loop.before_frame = nullptr;
    engine_.frame_loop.draw = nullptr;
  }
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // Frames until the run ends; the exit code of a run that could not go on, else 0.
  int Run() {
    // The first scene holds the manager; it then asks for the home screen (or the start scene).
    engine_.scenes.LoadScene("HomeScreen");
    int stopped = 0;
    while (!engine_.frame_loop.quit_requested()) {
      engine_.frame_loop.Step();
      if (Stops(&stopped)) break;
    }
    engine_.frame_loop.NotifyQuit();
    return stopped;
  }

 private:
  void OnSceneLoaded(Scene& s) {
    if (!o_.until_scene.empty() && s.name() == o_.until_scene) reached_scene_ = true;
    if (script_) script_->NotifySceneLoaded(s.name());
    if (!keep_packs_fresh_) return;
    if (s.name() == "WeekSelection") updates_.WeekSelectionOpened(engine_.clock.CalendarSeconds());
    if (s.name() == "GameSelection" && HomeGameManager::instance()) TakeUpdateBetweenGames();
  }

  // Between games: a newer pack of the week being played takes over; the stars are the
  // progress file's and stay as they are.
  void TakeUpdateBetweenGames() {
    if (auto pack = updates_.TakeUpdate(HomeGameManager::ActiveWeek())) {
      HomeGameManager::instance()->SetBrivoBundle(pack);
      Log::Info("Week pack updated between games: week ", PadWeek(HomeGameManager::ActiveWeek()),
                " version ", updates_.StatusOf(HomeGameManager::ActiveWeek()).version);
    }
  }

  void BeforeFrame() {
    backend_.PumpEvents();
    if (script_) script_->BeginFrame(engine_.clock.NowSeconds());
    // The update check starts as the week selection opens (at most daily); here it takes
    // the answers of the fetches it has running, if any came.
    if (keep_packs_fresh_) updates_.Poll(engine_.clock.CalendarSeconds());
  }

  void Draw() {
    backend_.Draw();
    if (!pending_shot_.empty()) WriteScreenshot();
    if (frames_to_quit_ > 0) {
      if (++frames_drawn_ == 1) Log::Info("First frame drawn");
      if (frames_drawn_ >= frames_to_quit_) engine_.frame_loop.RequestQuit();
    }
  }

  void WriteScreenshot() {
    fs::create_directories(o_.screenshot_dir);
    backend_.Screenshot((fs::path(o_.screenshot_dir) / (pending_shot_ + ".png")).string());
    // The same frame as text: what is drawn, where, in which order, steadier than pixels.
    if (o_.draw_lists)
      files::WriteAtomic((fs::path(o_.screenshot_dir) / (pending_shot_ + ".draw.txt")).string(),
                         DescribeDrawList(BuildDrawList(engine_.scenes)));
    pending_shot_.clear();
  }

  // After a frame: whether the run ends here, and with which exit code.
  bool Stops(int* code) {
    if (!start_.failure().empty()) {
      std::fprintf(stderr, "brivo: the week pack for --scene %s --week %d could not be fetched: %s\n",
                   o_.scene.c_str(), HomeGameManager::ActiveWeek(), start_.failure().c_str());
      *code = 4;
      return true;
    }
    if (script_ && script_->failure()) {
      std::fprintf(stderr, "brivo: %s:%d: %s\n", o_.script.c_str(), script_->failure()->line,
                   script_->failure()->message.c_str());
      Log::Info("Script stopped at line ", script_->failure()->line, ": ", script_->failure()->message);
      *code = 4;
      return true;
    }
    const double now = engine_.clock.NowSeconds();
    if (headless_ && o_.until_time >= 0 && now >= o_.until_time) return true;
    if (reached_scene_) return true;
    if (headless_ && !script_ && o_.until_time < 0 && o_.until_scene.empty() && now >= 10) {
      Log::Info("Headless run without a script or a stop condition: stopping after 10 s");
      return true;
    }
    return false;
  }

  const AppOptions& o_;
  EngineContext& engine_;
  Backend& backend_;
  ScriptRunner* script_;
  PackUpdates& updates_;
  const bool headless_;
  const bool keep_packs_fresh_;
  StartFetch start_;
  long frames_to_quit_ = 0;
  long frames_drawn_ = 0;
  std::string pending_shot_;
  bool reached_scene_ = false;
  int scene_handler_ = 0;
};

}  // namespace

int RunApp(const AppOptions& o) {
  EngineContext engine;
  return RunApp(o, engine);
}

int RunApp(const AppOptions& o, EngineContext& engine) {
  if (!o.data_dir.empty()) files::SetDataFolder(o.data_dir);
  std::string data = files::DataFolder();
  Log::SetFile(o.log_file.empty() ? data + "/brivo.log" : o.log_file);
  Log::SetDebug(o.log_debug);
  Resources::SetRoots(o.resource_roots);
  GameSettings& settings = ApplyOptions(o, engine);
  LentServices lent(settings);
  RegisterAll(engine.registry);
  InstallRecordSource();
  SaveWriterScope save_writer;

  // What the app has seen of the programme's pack index: kept apart from the cache, so that
  // removing a week or clearing the cache never lets an older version back in.
  PackVersions versions(data + "/pack-versions.txt");
  auto downloads = MakeDownloads(o, settings.content_base_url, versions);
  settings.download_service = downloads.get();
  CachePackStore pack_store(downloads->Cache());
  settings.pack_store = &pack_store;
  if (o.clear_cache) {
    Log::Info("Clearing the week-pack cache: ", downloads->CacheFolder());
    downloads->ClearCache();
  }

  bool headless = o.headless;
  std::unique_ptr<Backend> backend = MakeBackend(o, &headless);
  if (!backend) return 1;
  std::unique_ptr<PacedDownloadService> paced;
  if (headless) {
    paced = std::make_unique<PacedDownloadService>(*downloads, o.virtual_download_seconds, engine.clock);
    settings.download_service = paced.get();
  }
  PackPublicKey key{};
  if (auto parsed = ParsePackPublicKey(kPackPublicKeyHex)) key = *parsed;
  PackUpdates updates(*settings.download_service, pack_store, versions, settings.content_base_url, key);
  settings.pack_updates = &updates;

  std::unique_ptr<ScriptRunner> script;
  if (!o.script.empty() && !(script = LoadScript(o.script))) return 2;
  SetUpClock(o, engine, headless);

  int stopped = AppRun(o, engine, *backend, script.get(), updates, headless).Run();
  engine.scenes.Reset();
  int errors = Log::ErrorCount();
  if (errors > 0) {
    std::fprintf(stderr, "brivo: %d unexpected error(s) logged; see the log\n", errors);
    return 3;
  }
  return stopped;
}

}  // namespace brivo
