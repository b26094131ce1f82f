// The app with one extra component, for a run of the whole path: script, input, button,
// routine, log. Usage: brivo_fixture_app SCRIPT DATA_DIR
#include "app/app.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace brivo {

class FixtureDelay : public ComponentOf<FixtureDelay> {
 public:
  static constexpr const char* kTypeName = "FixtureDelay";
  template <class B>
  static void Describe(B& b) {
    b.Field("Label", &FixtureDelay::label).Op("Touched", &FixtureDelay::Touched);
  }
  Ref<Text> label;
  void Touched() {
    Log::Info("Fixture touched at ", engine().clock.NowSeconds());
    StartRoutine(ChangeLater());
  }
  Routine ChangeLater() {
    co_await WaitSeconds(1.0);
    label->text = "changed";
    Log::Info("Fixture text: ", label->text, " at ", engine().clock.NowSeconds());
  }
};

}  // namespace brivo

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  brivo::EngineContext engine;
  engine.registry.Register<brivo::FixtureDelay>("");
  brivo::AppOptions o;
  o.headless = true;
  o.script = argv[1];
  o.data_dir = argv[2];
  o.resource_roots = {std::string(BRIVO_SOURCE_DIR) + "/tests/engine/fixture"};
  return brivo::RunApp(o, engine);
}
