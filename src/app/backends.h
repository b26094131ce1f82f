#pragma once
// The window or headless backend behind the frame loop.
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"

namespace brivo {

class EngineContext;
namespace sdl {
class SdlBackend;
}

// SDL's window (the canvas in the browser), or an offscreen surface that draws only when a
// screenshot is asked for. What differs per platform comes as hooks.
class Backend {
 public:
  struct Hooks {
    std::function<void()> before_present;  // the browser: report the fullscreen area
    std::function<void()> present;         // instead of drawing every frame (the browser's)
    std::function<void()> after_present;   // the browser: hand control back to the page
    std::function<void()> before_shutdown;  // the platform's own voices stop
  };
  explicit Backend(EngineContext& engine, Hooks hooks = {});
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  void PumpEvents();
  void Draw();
  void Screenshot(const std::string& path);

 private:
  EngineContext& engine_;
  sdl::SdlBackend& sdl_;
  Hooks hooks_;
};

// A window, or (headless, or no window possible) an offscreen renderer. Sets *headless
// when it falls back. Null when nothing can run.
std::unique_ptr<Backend> MakeBackend(const AppOptions& o, bool* headless);

// Decoders for audio clips and video players (FFmpeg).
void InstallMediaBackends(bool real_time);

class Registry;
// Components the app adds to the game's: screen fitters, TCP client.
void RegisterBackendComponents(Registry& r);

}  // namespace brivo
