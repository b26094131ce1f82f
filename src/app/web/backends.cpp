// The backend of the browser build: SDL's canvas, touch and audio; video through the
// browser's <video> elements; and the frame loop handing control back to the browser after
// every frame (Asyncify), which is when the canvas is shown, events arrive and fetches go on.
#include <emscripten.h>

#include "app/backends.h"
#include "app/web/fullscreen_area.h"
#include "components/screen_fitters.h"
#include "engine/audio.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_mixer.h"
#include "backends/browser/html_video.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

EM_ASYNC_JS(void, brivo_wait_next_frame, (), {
  await new Promise((resolve) => requestAnimationFrame(resolve));
});

}  // namespace

void InstallMediaBackends(bool) { web::InstallBrowserVideo(); }

std::unique_ptr<Backend> MakeBackend(const AppOptions& o, bool* headless) {
  EngineContext& engine = EngineContext::Current();  // the run's, made by the app
  InstallMediaBackends(true);
  sdl::InstallPictureDecoder();
  sdl::BackendOptions b;
  b.fullscreen = o.fullscreen;
  b.width = o.screen_width;
  b.height = o.screen_height;
  std::string error;
  if (!sdl::SdlBackend::Of(engine).Init(b, &error)) {
    Log::Info("The canvas could not be opened: ", error);
    return nullptr;
  }
  *headless = false;
  SetMixer(sdl::SdlMixer::Open(engine.clock));
  // The partner page opens in a new tab (SDL's address opener in the browser).
  ProgramMenuScript::open_url() = [](const std::string& url) { return sdl::OpenUrl(url); };
  // The canvas is shown when control goes back to the page, after every frame (Asyncify).
  Backend::Hooks hooks;
  hooks.before_present = [] { web::ReportFullscreenArea(); };
  hooks.after_present = [] { brivo_wait_next_frame(); };
  return std::make_unique<Backend>(engine, std::move(hooks));
}

void RegisterBackendComponents(Registry& r) { RegisterScreenFitterComponents(r); }

}  // namespace brivo
