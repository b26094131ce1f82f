#pragma once
// What the app sets once for a run (build modes, where packs come from, the start scene,
// the partner page) and the run's class-wide state (the live manager, the week being
// played). One per engine context: a fresh context starts from these defaults.
#include <functional>
#include <optional>
#include <string>

namespace brivo {

class DownloadService;
class EngineContext;
class HomeGameManager;
class PackStore;
class PackUpdates;

// Where the device lets a grown-up take the progress file out and bring one back (the
// browser: a download, and a file chooser whose answer comes some frames later). Unset,
// the corner's two buttons stay hidden.
struct ProgressFileAccess {
  std::function<bool(const std::string& name, const std::string& bytes)> offer;
  std::function<void()> choose;
  std::function<std::optional<std::string>()> take_chosen;  // the chosen file's bytes, once
};

struct GameSettings {
  bool editing_mode = false;
  bool fast_mode = false;
  bool use_local_resources = false;
  int active_week = 1;
  HomeGameManager* manager = nullptr;

  // Where week packs come from; the base address ends in "/". Not owned.
  DownloadService* download_service = nullptr;
  std::string content_base_url;
  PackStore* pack_store = nullptr;  // the cache as the parents' corner sees it
  PackUpdates* pack_updates = nullptr;  // versions of the weeks on the device, for the corner

  std::string start_scene;
  int start_week = 0;
  // Raised by the manager once the start scene is ready to load, in place of loading it
  // (the app fetches the week's pack first). Unset: the scene loads at once.
  std::function<void(const std::string& scene)> before_start_scene;

  // The partner web page and how to open it (the window backend).
  std::string partner_url = "https://example.org/partner";
  std::function<bool(const std::string&)> open_url;

  // The home intro waits for a first touch (where sound may start only after one).
  bool wait_for_first_touch = false;
  ProgressFileAccess progress_files;

  static GameSettings& Of(EngineContext& engine);
  static GameSettings& Current();  // of the current engine context
};

}  // namespace brivo
