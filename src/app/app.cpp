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
#include "packs/pack_index.h"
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
  explicit StartFetch(SceneManager& scenes) : scenes_(scenes) {}
  void Begin(const std::string& scene) {
    scene_ = scene;
    if (HomeGameManager::USE_LOCAL_RESOURCES() || !HomeGameManager::download_service() ||
        scene == "HomeScreen" || scene == "ProgramScreen" || scene == "WeekSelection") {
      scenes_.LoadScene(scene);
      return;
    }
    std::string url = HomeGameManager::content_base_url() + "Android/" + PadWeek(HomeGameManager::ActiveWeek());
    Log::Info("BrivoBundle Downloading from ", url);
    HomeGameManager::download_service()->SetCacheCompression(false);
    request_ = HomeGameManager::download_service()->Fetch(url, 0);
  }
  // Called every frame: once the pack is there, the start scene loads. Without it the scene
  // could not start, so the run stops with the reason (failure()).
  void Poll() {
    if (!request_ || !request_->IsDone()) return;
    auto req = std::move(request_);
    std::string error = req->Error();
    std::shared_ptr<WeekPack> pack = error.empty() ? req->Pack() : nullptr;
    if (error.empty() && !pack) error = "The week pack arrived empty.";
    if (!error.empty()) {
      Log::Info("Week pack for the start scene failed: ", error);
      failure_ = error;
      return;
    }
    if (HomeGameManager::instance()) HomeGameManager::instance()->SetBrivoBundle(pack);
    Log::Info("Download finished Sucessefully");
    scenes_.LoadScene(scene_);
  }
  const std::string& failure() const { return failure_; }

 private:
  SceneManager& scenes_;
  std::string scene_;
  std::shared_ptr<DownloadRequest> request_;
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
    TransferResult r = TransferToMemory(base_url + "Android/index", &text, 64 * 1024, settings, no);
    if (r.error.empty()) r = TransferToMemory(base_url + "Android/index.sig", &signature, 4096, settings, no);
    if (!r.error.empty()) {
      Log::Info("Pack index not checked again: ", r.error);
      return;
    }
    auto key = ParsePackPublicKey(kPackPublicKeyHex);
    std::string error = key ? VerifySignedBytes(text, signature, *key) : "no key";
    auto index = error.empty() ? ParsePackIndex(text, &error) : std::nullopt;
    if (!index) {
      Log::Info("Pack index refused: ", error);
      return;
    }
    Log::Info("Pack index checked again for a pack it did not name: ",
              versions.Observe(*index).size(), " weeks at a newer version");
  };
}
#endif

PackTrust PackTrustForApp(PackVersions& versions, std::function<void()> recheck = {}) {
  PackTrust trust;
  // Only the pack the programme's index names for the highest version seen of its week.
  trust.admit = [&versions, recheck](const std::string& file, const std::string& name) -> std::string {
    if (name.empty() || name.size() > 2 || name.find_first_not_of("0123456789") != std::string::npos) return {};
    const int week = std::stoi(name);
    const std::string sha = FileSha256(file);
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

}  // namespace

int RunApp(const AppOptions& o) {
  EngineContext engine;
  return RunApp(o, engine);
}

int RunApp(const AppOptions& o, EngineContext& engine) {
  if (!o.data_dir.empty()) files::SetDataFolder(o.data_dir);
  std::string data = files::DataFolder();
  Log::SetFile(o.log_file.empty() ? data + "/brivo.log" : o.log_file);
  Resources::SetRoots(o.resource_roots);

  // The run's settings, set once here; the manager and the screens read them.
  GameSettings& settings = GameSettings::Of(engine);
  settings.editing_mode = o.setup_mode;
  settings.fast_mode = o.fast;
  settings.use_local_resources = o.local_resources;
  settings.content_base_url = o.content_url;
  if (!settings.content_base_url.empty() && settings.content_base_url.back() != '/') settings.content_base_url += '/';
  settings.start_scene = o.scene;
  settings.start_week = o.week;
  if (!o.partner_url.empty()) settings.partner_url = o.partner_url;

  RegisterAll(engine.registry);
  InstallRecordSource();
  SaveWriterScope save_writer;

  // What the app has seen of the programme's pack index: kept apart from the cache, so that
  // removing a week or clearing the cache never lets an older version back in.
  PackVersions versions(data + "/pack-versions.txt");
#ifdef __EMSCRIPTEN__
  auto downloads = std::make_unique<web::FetchDownloadService>(o.cache_dir, PackTrustForApp(versions));
#else
  TransferSettings transfers;
  transfers.ca_file = o.ca_file;
  auto downloads = std::make_unique<CurlDownloadService>(
      o.cache_dir.empty() ? DefaultCacheFolder() : o.cache_dir, transfers,
      PackTrustForApp(versions, o.local_resources ? std::function<void()>()
                                                  : IndexRecheck(settings.content_base_url, transfers, versions)));
#endif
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
  const bool keep_packs_fresh = !o.local_resources;
  settings.pack_updates = &updates;

  std::unique_ptr<ScriptRunner> script;
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) {
      std::fprintf(stderr, "brivo: cannot read script %s\n", o.script.c_str());
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    ScriptError err;
    auto cmds = ParseScript(ss.str(), &err);
    if (!cmds) {
      std::fprintf(stderr, "brivo: %s:%d: %s\n", o.script.c_str(), err.line, err.message.c_str());
      return 2;
    }
    script = std::make_unique<ScriptRunner>(std::move(*cmds));
  }

  auto& loop = engine.frame_loop;
  engine.clock.SetVirtual(headless, 60);
  if (o.calendar_start > 0) engine.clock.SetCalendarStart(o.calendar_start);
  // Headless runs keep the fixed seed so scripts find the same shuffles every run.
  if (!headless) RandomSource::Engine().Seed((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
  if (headless) Screen::SetSize(o.screen_width, o.screen_height);

  // Start-up timing (bench/): BRIVO_EXIT_AFTER_FRAMES=N logs "First frame drawn" at the end
  // of the first frame's draw and quits after N frames.
  const char* exit_after = std::getenv("BRIVO_EXIT_AFTER_FRAMES");
  const long frames_to_quit = exit_after ? std::strtol(exit_after, nullptr, 10) : 0;
  long frames_drawn = 0;

  std::string pending_shot;
  if (script) {
    script->on_screenshot = [&](const std::string& name) { pending_shot = name; };
    script->on_quit = [&] { loop.RequestQuit(); };
  }
  StartFetch start(engine.scenes);
  bool reached_scene = false;
  int scene_handler = engine.scenes.sceneLoaded.Add([&](Scene& s) {
    if (!o.until_scene.empty() && s.name() == o.until_scene) reached_scene = true;
    if (script) script->NotifySceneLoaded(s.name());
    if (!keep_packs_fresh) return;
    if (s.name() == "WeekSelection") updates.WeekSelectionOpened(engine.clock.CalendarSeconds());
    // Between games: a newer pack of the week being played takes over; the stars are the
    // progress file's and stay as they are.
    if (s.name() == "GameSelection" && HomeGameManager::instance())
      if (auto pack = updates.TakeUpdate(HomeGameManager::ActiveWeek())) {
        HomeGameManager::instance()->SetBrivoBundle(pack);
        Log::Info("Week pack updated between games: week ", PadWeek(HomeGameManager::ActiveWeek()),
                  " version ", updates.StatusOf(HomeGameManager::ActiveWeek()).version);
      }
  });

  loop.before_frame = [&] {
    backend->PumpEvents();
    if (script) script->BeginFrame(engine.clock.NowSeconds());
    start.Poll();
    if (keep_packs_fresh) updates.Poll(engine.clock.CalendarSeconds());
  };
  loop.draw = [&] {
    backend->Draw();
    if (!pending_shot.empty()) {
      fs::create_directories(o.screenshot_dir);
      backend->Screenshot((fs::path(o.screenshot_dir) / (pending_shot + ".png")).string());
      // The same frame as text: what is drawn, where, in which order, steadier than pixels.
      if (o.draw_lists)
        files::WriteAtomic((fs::path(o.screenshot_dir) / (pending_shot + ".draw.txt")).string(),
                           DescribeDrawList(BuildDrawList(engine.scenes)));
      pending_shot.clear();
    }
    if (frames_to_quit > 0) {
      if (++frames_drawn == 1) Log::Info("First frame drawn");
      if (frames_drawn >= frames_to_quit) loop.RequestQuit();
    }
  };

  // The first scene holds the manager; it then asks for the home screen (or the start scene).
  engine.scenes.LoadScene("HomeScreen");
  bool manager_hooked = false;
  int stopped = 0;  // exit code of a run that could not go on
  while (!loop.quit_requested()) {
    loop.Step();
    if (!manager_hooked && HomeGameManager::instance()) {
      HomeGameManager::instance()->before_start_scene = [&](const std::string& s) { start.Begin(s); };
      manager_hooked = true;
    }
    if (!start.failure().empty()) {
      std::fprintf(stderr, "brivo: the week pack for --scene %s --week %d could not be fetched: %s\n",
                   o.scene.c_str(), HomeGameManager::ActiveWeek(), start.failure().c_str());
      stopped = 4;
      break;
    }
    if (script && script->failure()) {
      std::fprintf(stderr, "brivo: %s:%d: %s\n", o.script.c_str(), script->failure()->line,
                   script->failure()->message.c_str());
      Log::Info("Script stopped at line ", script->failure()->line, ": ", script->failure()->message);
      stopped = 4;
      break;
    }
    if (headless && o.until_time >= 0 && engine.clock.NowSeconds() >= o.until_time) break;
    if (reached_scene) break;
    if (headless && !script && o.until_time < 0 && o.until_scene.empty() && engine.clock.NowSeconds() >= 10) {
      Log::Info("Headless run without a script or a stop condition: stopping after 10 s");
      break;
    }
  }
  loop.NotifyQuit();
  engine.scenes.sceneLoaded.Remove(scene_handler);
  engine.scenes.Reset();
  // The engine may outlive this run; the services above do not.
  settings.download_service = nullptr;
  settings.pack_store = nullptr;
  settings.pack_updates = nullptr;
  int errors = Log::ErrorCount();
  if (errors > 0) {
    std::fprintf(stderr, "brivo: %d unexpected error(s) logged; see the log\n", errors);
    return 3;
  }
  return stopped;
}

}  // namespace brivo
