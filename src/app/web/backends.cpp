// The backend of the browser build: SDL's canvas, touch and audio; video through the
// browser's <video> elements; and the frame loop handing control back to the browser after
// every frame (Asyncify), which is when the canvas is shown, events arrive and fetches go on.
#include <emscripten.h>

#include "app/backends.h"
#include "app/web/after_first_frame.h"
#include "app/web/fullscreen_area.h"
#include "components/screen_fitters.h"
#include "engine/audio.h"
#include "engine/engine_context.h"
#include "engine/draw.h"
#include "engine/draw_list_memo.h"
#include "engine/log.h"
#include "engine/touch_answer.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_mixer.h"
#include "backends/browser/html_video.h"
#include "backends/browser/web_audio_decoder.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

EM_ASYNC_JS(void, brivo_wait_next_frame, (), {
  await new Promise((resolve) => requestAnimationFrame(resolve));
});

// Whether the canvas may have lost its picture since the last frame (the page hidden and
// shown again: 1; the WebGL context given back after a loss: 2): the next frame is drawn
// whatever it holds, and after a loss with a new renderer.
EM_JS(int, brivo_canvas_maybe_lost, (), {
  if (!Module.brivoLost) {
    var l = Module.brivoLost = { again: 0 };
    document.addEventListener("visibilitychange", function() { l.again = Math.max(l.again, 1); });
    if (Module.canvas) {
      // Without this the browser never gives a lost context back.
      Module.canvas.addEventListener("webglcontextlost", function(e) { e.preventDefault(); });
      Module.canvas.addEventListener("webglcontextrestored", function() { l.again = 2; });
    }
  }
  var again = Module.brivoLost.again;
  Module.brivoLost.again = 0;
  return again;
});

// Emscripten drops every handler on the canvas with its GL context, SDL's touch handlers
// among them; they stay while the renderer is made again on the context given back.
EM_JS(void, brivo_keep_canvas_handlers, (int keep), {
  if (typeof JSEvents !== "object") return;
  if (keep) {
    Module.brivoDropHandlers = JSEvents.removeAllHandlersOnTarget;
    JSEvents.removeAllHandlersOnTarget = function() {};
  } else if (Module.brivoDropHandlers) {
    JSEvents.removeAllHandlersOnTarget = Module.brivoDropHandlers;
  }
});

// What bench/web reads of the frames: how many were drawn, and when a press was first drawn.
EM_JS(void, brivo_frame_shown, (int drawn, int press_shown), {
  var f = Module.brivoFrames || (Module.brivoFrames = { drawn: 0, kept: 0, pressedAt: 0 });
  if (drawn) f.drawn++; else f.kept++;
  if (press_shown) f.pressedAt = performance.now();
});

// The canvas keeps its last picture on show: a frame that would only repeat it is not
// drawn, so a screen waiting for a touch leaves the device's CPU and GPU alone.
class ChangedFramesOnly {
 public:
  void Present(EngineContext& engine) {
    sdl::SdlBackend& sdl = sdl::SdlBackend::Of(engine);
    const int lost = brivo_canvas_maybe_lost();
    if (lost == 2) {
      brivo_keep_canvas_handlers(1);
      sdl.RebuildRenderer();
      brivo_keep_canvas_handlers(0);
    }
    if (!sdl.initialised()) return;
    std::vector<DrawCommand> list = BuildDrawList(engine.scenes);
    const int w = sdl.renderer().width(), h = sdl.renderer().height();
    if (lost) shown_.Forget();
    const bool changed = shown_.Changed(list, w, h) || sdl.renderer().LeftOutHidden();
    if (changed) {
      sdl.Present(list);
      shown_.Keep(std::move(list), w, h);
    } else {
      sdl.renderer().KeepFrame();
    }
    const bool pressed = changed && TouchAnswer::Of(engine).pressed() != nullptr;
    brivo_frame_shown(changed, pressed && !was_pressed_);
    if (changed) was_pressed_ = pressed;
  }

 private:
  DrawListMemo shown_;
  bool was_pressed_ = false;
};

}  // namespace

void InstallMediaBackends(bool) {
  web::InstallBrowserVideo();
  web::InstallBrowserAudioDecoder();
}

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
  // The sound device opens once the first frame is shown: no sound plays before a first
  // touch anyway (the browser's rule), and opening it held up the first frame.
  auto mixer = sdl::SdlMixer::Later(engine.clock);
  web::AfterFirstFrame([device = mixer.get()] {
    device->OpenDevice();
    return true;
  });
  SetMixer(std::move(mixer));
  // The partner page opens in a new tab (SDL's address opener in the browser).
  ProgramMenuScript::open_url() = [](const std::string& url) { return sdl::OpenUrl(url); };
  // The canvas is shown when control goes back to the page, after every frame (Asyncify).
  Backend::Hooks hooks;
  hooks.before_present = [] { web::ReportFullscreenArea(); };
  auto frames = std::make_shared<ChangedFramesOnly>();
  hooks.present = [&engine, frames] { frames->Present(engine); };
  hooks.after_present = [] {
    brivo_wait_next_frame();
    web::FrameShown();
  };
  return std::make_unique<Backend>(engine, std::move(hooks));
}

void RegisterBackendComponents(Registry& r) { RegisterScreenFitterComponents(r); }

}  // namespace brivo
