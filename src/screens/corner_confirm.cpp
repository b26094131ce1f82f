/*
 * Builds two overlays for the corner: a question with yes and no buttons, and a strip that offers
 * an undo for a limited time. Each is built as a detached tree first and then added to the active
 * scene, which takes ownership. The buttons and the countdown remove an overlay by destroying its
 * root. For the strip, that destruction is also what triggers the end callback, unless undo was
 * chosen.
 */
#include "screens/corner_confirm.h"

#include <memory>

#include "components/ui_build.h"
#include "engine/component.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"

namespace brivo::corner_confirm {
namespace {

constexpr Color kInk{0.23f, 0.16f, 0.13f, 1};

SceneObject* AddOverlay(EngineContext& engine, std::unique_ptr<SceneObject> root) {
  Scene* scene = engine.scenes.ActiveScene();
  if (!scene) return nullptr;
  SceneObject* raw = scene->AddRoot(std::move(root));
  // A live scene has already run Awake on its objects, so a late addition has to be woken here.
  if (scene->live()) engine.scenes.Awaken(raw);
  return raw;
}

}  // namespace

// Counts the undo strip's time down on the engine clock; the end runs once, also when
// the strip goes early (the grown-up leaves the corner).
class UndoStrip : public ComponentOf<UndoStrip> {
 public:
  static constexpr const char* kTypeName = "UndoStrip";
  template <class B>
  static void Describe(B&) {}
  std::function<void()> on_undo, on_end;
  void Start() override { StartRoutine(Run(), "UndoStrip.Run"); }
  void Undo() {
    // Cleared first, because the Destroy below leads to OnDestroy, which would otherwise run the
    // end as if nothing had been undone.
    on_end = nullptr;
    if (auto u = std::move(on_undo)) u();
    engine().scenes.Destroy(&object());
  }
  void OnDestroy() override {
    if (auto e = std::move(on_end)) e();
  }

 private:
  Routine Run() {
    co_await WaitSeconds(kUndoSeconds);
    // Time is up, so the undo is dropped. on_end stays set and runs from OnDestroy.
    on_undo = nullptr;
    engine().scenes.Destroy(&object());
  }
};

SceneObject* Ask(EngineContext& engine, const std::string& name, const std::string& sentence, const std::string& yes,
                 std::function<void()> on_yes, const std::function<void(SceneObject*)>& picture) {
  auto root = std::make_unique<SceneObject>(name);
  root->pivot = {0, 0};
  root->size = {1920, 1080};
  // Stays valid after root is moved into the scene: only ownership changes, not the object's
  // address.
  SceneObject* self = root.get();
  auto close = [&engine, self] { engine.scenes.Destroy(self); };
  SceneObject* shade = ui::Box(self, "Shade", {960, 540}, {1920, 1080});
  ui::AddImage(shade, "", Color{0, 0, 0, 0.6f});
  ui::AddButton(shade, close);
  float h = picture ? 740 : 400;
  SceneObject* panel = ui::Box(self, "Panel", {960, 540}, {1200, h});
  ui::AddImage(panel, "UI/panel");
  // y grows upwards, and the rows hang from the panel's edges. With a picture, h = 740 gives top
  // 910, the sentence at 800, the picture at 540 and the buttons at 260. Without one, h = 400
  // gives top 740, the sentence at 630 and the buttons at 430.
  float top = 540 + h / 2;
  ui::AddText(ui::Box(self, "Sentence", {960, top - 110}, {1080, 160}), sentence, 42, kInk);
  if (picture) picture(ui::Box(self, "Picture", {960, top - 370}, {560, 300}));
  float row = 540 - h / 2 + 90;
  ui::LabelButton(self, "ButtonNo", {700, row}, {400, 104}, "CANCELAR", close, 36);
  SceneObject* yes_button = ui::LabelButton(
      self, "ButtonYes", {1220, row}, {400, 104}, yes,
      [close, on_yes = std::move(on_yes)] {
        close();
        if (on_yes) on_yes();
      },
      36);
  yes_button->GetComponent<Image>()->color = Color{1, 0.55f, 0.1f, 1};
  Log::Info("Corner asks: ", sentence);
  return AddOverlay(engine, std::move(root));
}

SceneObject* OfferUndo(EngineContext& engine, const std::string& what, std::function<void()> on_undo,
                       std::function<void()> on_end) {
  auto root = std::make_unique<SceneObject>("UndoStrip");
  root->pivot = {0, 0};
  SceneObject* self = root.get();
  auto* strip = self->AddComponent<UndoStrip>();
  // Both callbacks are set before AddOverlay, which may wake the strip at once.
  strip->on_undo = std::move(on_undo);
  strip->on_end = std::move(on_end);
  SceneObject* bar = ui::Box(self, "Bar", {960, 170}, {1240, 130});
  ui::AddImage(bar, "UI/panel", Color{1, 0.95f, 0.8f, 1});
  // The text spans x 370 to 1210 and the button 1250 to 1550, both inside the bar's 340 to 1580.
  ui::AddText(ui::Box(self, "What", {790, 170}, {840, 110}), what, 36, kInk);
  ui::LabelButton(self, "ButtonUndo", {1400, 170}, {300, 100}, "DESFAZER", [strip] { strip->Undo(); }, 36);
  Log::Info("Corner offers undo: ", what);
  return AddOverlay(engine, std::move(root));
}

}  // namespace brivo::corner_confirm
