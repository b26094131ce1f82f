// The one app backend of both platforms, on SDL.
#include "app/backends.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/audio.h"
#include "engine/engine_context.h"
#include "engine/log.h"

namespace brivo {

Backend::Backend(EngineContext& engine, Hooks hooks)
    : engine_(engine), sdl_(sdl::SdlBackend::Of(engine)), hooks_(std::move(hooks)) {}

Backend::~Backend() {
  // Voices and the device go before SDL does.
  if (hooks_.before_shutdown) hooks_.before_shutdown();
  SetMixer(std::make_unique<RecordingMixer>(engine_.clock));
  sdl_.Shutdown();
}

void Backend::PumpEvents() { sdl_.PumpEvents(); }

void Backend::Draw() {
  if (hooks_.before_present) hooks_.before_present();
  if (hooks_.present)
    hooks_.present();
  else
    sdl_.Present();
  if (hooks_.after_present) hooks_.after_present();
}

void Backend::Screenshot(const std::string& path) {
  if (sdl_.Screenshot(path))
    Log::Info("Screenshot: ", path);
  else
    Log::Warn("Screenshot could not be written: ", path);
}

}  // namespace brivo
