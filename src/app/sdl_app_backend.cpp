// The one app backend of both platforms, on SDL.
#include "app/backends.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace brivo {

Backend::Backend(Hooks hooks) : hooks_(std::move(hooks)) {}

Backend::~Backend() {
  // Voices and the device go before SDL does.
  if (hooks_.before_shutdown) hooks_.before_shutdown();
  SetMixer(std::make_unique<RecordingMixer>());
  sdl::SdlBackend::Get().Shutdown();
}

void Backend::PumpEvents() { sdl::SdlBackend::Get().PumpEvents(); }

void Backend::Draw() {
  if (hooks_.before_present) hooks_.before_present();
  sdl::SdlBackend::Get().Present();
  if (hooks_.after_present) hooks_.after_present();
}

void Backend::Screenshot(const std::string& path) {
  if (sdl::SdlBackend::Get().Screenshot(path))
    Log::Info("Screenshot: ", path);
  else
    Log::Warn("Screenshot could not be written: ", path);
}

}  // namespace brivo
