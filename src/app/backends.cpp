#include "app/backends.h"

#include <fstream>

#include "platform/draw.h"
#include "platform/log.h"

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

std::unique_ptr<Backend> MakeBackend(const AppOptions& o, bool* headless) {
  if (!o.headless) {
    Log::Info("No window backend in this build: running headless");
    *headless = true;
  }
  return std::make_unique<TextBackend>();
}

void RegisterBackendComponents() {}

}  // namespace brivo
