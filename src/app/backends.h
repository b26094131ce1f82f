#pragma once
// The window or headless backend behind the frame loop.
#include <memory>
#include <string>

#include "app/app.h"

namespace brivo {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void PumpEvents() {}
  virtual void Draw() {}
  virtual void Screenshot(const std::string& path) = 0;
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
