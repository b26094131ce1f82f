/*
 * Builds the SDL and FFmpeg backend that RunApp draws its frames through. MakeBackend installs the
 * decoders, starts SDL in the current engine and, for a run with a window, adds the mixer, the
 * sound path for videos and the opening of web links. A headless run gets none of these three.
 */
#include "app/backends.h"

#include <cstdio>

#include "components/screen_fitters.h"
#include "net/tcp_client.h"
#include "engine/audio.h"
#include "engine/engine_context.h"
#include "backends/ffmpeg/ffmpeg_backend.h"
#include "engine/log.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_mixer.h"
#include "screens/home_screen.h"

namespace brivo {

void InstallMediaBackends(bool real_time) {
  InstallFfmpegBackends(real_time);
}

std::unique_ptr<Backend> MakeBackend(const AppOptions& o, bool* headless) {
  EngineContext& engine = EngineContext::Current();  // the run's, made by the app
  InstallMediaBackends(!o.headless);
  sdl::InstallPictureDecoder();
  sdl::BackendOptions b;
  b.headless = o.headless;
  b.fullscreen = o.fullscreen;
  b.screenshot_dir = o.screenshot_dir;  // F12 in the window writes there too
  // A window keeps the default size of BackendOptions; the screen options count only without one.
  if (o.headless) {
    b.width = o.screen_width;
    b.height = o.screen_height;
  }
  std::string error;
  if (!sdl::SdlBackend::Of(engine).Init(b, &error)) {
    std::fprintf(stderr, "brivo: %s\n", error.c_str());
    return nullptr;
  }
  *headless = o.headless;
  if (!o.headless) {
    auto mixer = sdl::SdlMixer::Open(engine.clock);
    // Taken before SetMixer receives ownership, so the video callbacks can still reach the mixer
    // after the move.
    sdl::SdlMixer* raw = mixer.get();
    SetVideoAudioSink({[raw](std::function<size_t(float*, size_t)> pull, float volume) {
                         return raw->PlayStream(std::move(pull), volume);
                       },
                       [raw](int voice) { raw->Stop(voice); },
                       [raw](int voice, float volume) { raw->SetVolume(voice, volume); }});
    SetMixer(std::move(mixer));
    ProgramMenuScript::open_url() = [](const std::string& url) { return sdl::OpenUrl(url); };
  }
  Backend::Hooks hooks;
  // Those callbacks hold a bare mixer pointer, so an empty sink replaces them at shutdown.
  hooks.before_shutdown = [] { SetVideoAudioSink({}); };
  return std::make_unique<Backend>(engine, std::move(hooks));
}

void RegisterBackendComponents(Registry& r) {
  RegisterNetComponents(r);
  RegisterScreenFitterComponents(r);
}

}  // namespace brivo
