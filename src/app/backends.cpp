#include "app/backends.h"

#include <cstdio>
#include <fstream>

#include "platform/draw.h"
#include "platform/log.h"

#if HAVE_BRIVO_FFMPEG
#include "platform/ffmpeg/ffmpeg_backend.h"
#endif
#if HAVE_BRIVO_NET
#include "net/tcp_client.h"
#endif
#if HAVE_BRIVO_COMPONENTS
#include "components/screen_fitters.h"
#endif
#if HAVE_BRIVO_SDL
#include "platform/audio.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_mixer.h"
#include "screens/home_screen.h"
#endif

namespace brivo {
namespace {

// Without a renderer a screenshot is the draw list as text: what would be drawn, in order.
class TextBackend : public Backend {
 public:
  void Screenshot(const std::string& path) override {
    std::string txt = path.substr(0, path.rfind('.')) + ".txt";
    std::ofstream(txt) << DescribeDrawList(BuildDrawList());
    Log::Info("Screenshot (draw list): ", txt);
  }
};

#if HAVE_BRIVO_SDL
// The window, or an offscreen surface that draws only when a screenshot is asked for.
class SdlAppBackend : public Backend {
 public:
  void PumpEvents() override { sdl::SdlBackend::Get().PumpEvents(); }
  void Draw() override { sdl::SdlBackend::Get().Present(); }
  void Screenshot(const std::string& path) override {
    if (sdl::SdlBackend::Get().Screenshot(path))
      Log::Info("Screenshot: ", path);
    else
      Log::Info("Screenshot could not be written: ", path);
  }
  ~SdlAppBackend() override {
    // Voices and the device go before SDL does.
#if HAVE_BRIVO_FFMPEG
    SetVideoAudioSink({});
#endif
    SetMixer(std::make_unique<RecordingMixer>());
    sdl::SdlBackend::Get().Shutdown();
  }
};
#endif

}  // namespace

void InstallMediaBackends(bool real_time) {
#if HAVE_BRIVO_FFMPEG
  InstallFfmpegBackends(real_time);
#else
  (void)real_time;
#endif
}

std::unique_ptr<Backend> MakeBackend(const AppOptions& o, bool* headless) {
  InstallMediaBackends(!o.headless);
#if HAVE_BRIVO_SDL
  sdl::InstallPictureDecoder();
  sdl::BackendOptions b;
  b.headless = o.headless;
  b.fullscreen = o.fullscreen;
  b.screenshot_dir = o.screenshot_dir;  // F12 in the window writes there too
  if (o.headless) {
    b.width = o.screen_width;
    b.height = o.screen_height;
  }
  std::string error;
  if (!sdl::SdlBackend::Get().Init(b, &error)) {
    std::fprintf(stderr, "brivo: %s\n", error.c_str());
    return nullptr;
  }
  *headless = o.headless;
  if (!o.headless) {
    auto mixer = sdl::SdlMixer::Open();
    sdl::SdlMixer* raw = mixer.get();
#if HAVE_BRIVO_FFMPEG
    SetVideoAudioSink({[raw](std::function<size_t(float*, size_t)> pull) { return raw->PlayStream(std::move(pull)); },
                       [raw](int voice) { raw->Stop(voice); }});
#endif
    SetMixer(std::move(mixer));
    ProgramMenuScript::open_url = [](const std::string& url) { return sdl::OpenUrl(url); };
  }
  return std::make_unique<SdlAppBackend>();
#else
  if (!o.headless) {
    Log::Info("No window backend in this build: running headless");
    *headless = true;
  }
  return std::make_unique<TextBackend>();
#endif
}

void RegisterBackendComponents() {
#if HAVE_BRIVO_NET
  RegisterNetComponents();
#endif
#if HAVE_BRIVO_COMPONENTS
  RegisterScreenFitterComponents();
#endif
}

}  // namespace brivo
