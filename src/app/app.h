#pragma once
// Wiring of the app: settings from the command line, backends, the first scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brivo {

struct AppOptions {
  bool headless = false;
  bool fullscreen = false;
  bool setup_mode = false;
  bool fast = false;
  bool local_resources = false;
  bool clear_cache = false;
  std::string content_url;  // base address of the packs, ending in "/"
  std::string data_dir;
  std::string cache_dir;
  std::vector<std::string> resource_roots;
  std::string scene;  // start at this scene (with week)
  int week = 0;
  std::string script;
  std::string screenshot_dir = ".";
  bool draw_lists = false;  // each screenshot also writes its draw list as text (NAME.draw.txt)
  double until_time = -1;
  std::string until_scene;
  int screen_width = 1920, screen_height = 1080;
  std::string log_file;
  bool log_debug = false;  // the log's Debug lines too (engine events among them)
  std::string partner_url;
  std::string ca_file;
  int64_t calendar_start = 0;  // headless: the virtual clock's calendar starts here (seconds since 1970)  // extra trust anchors (PEM) for a private content server
  double virtual_download_seconds = 1.0;  // headless: how long a transfer takes on the virtual clock
};

class EngineContext;

// Runs the app in an engine of its own, gone when the run ends; returns the process exit code.
int RunApp(const AppOptions& options);
// The same in the caller's engine (the current one), with what the caller registered in it.
int RunApp(const AppOptions& options, EngineContext& engine);

// Defaults for a run from the build tree.
std::vector<std::string> DefaultResourceRoots();
std::string DefaultContentUrl();

}  // namespace brivo
