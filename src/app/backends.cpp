#include "app/backends.h"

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
  if (!o.headless) {
    Log::Info("No window backend in this build: running headless");
    *headless = true;
  }
  return std::make_unique<TextBackend>();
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
