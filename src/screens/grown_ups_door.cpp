#include "screens/grown_ups_door.h"

#include "components/parent_gate.h"
#include "components/ui_build.h"
#include "core/home_game_manager.h"
#include "platform/engine_context.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

// The badge of the first manager object places itself; the ones later loads bring stay idle.
struct BadgeOwner {
  AuthorModeBadge* badge = nullptr;
};
constexpr const char* kBadgeName = "AuthorModeBadge";

// The screen underneath pauses its per-frame step while the gate is up: the maze reads the
// raw pointer, and touches on the gate's keys must not trace or edit it.
void OpenGate(EngineContext& engine, std::function<void()> on_pass, const std::string& purpose) {
  Ref<SpriteGame> screen;
  if (HomeGameManager* m = HomeGameManager::instance()) screen = m->active_game;
  bool was_enabled = screen && screen->enabled;
  if (!ParentGate::Open(engine, std::move(on_pass), purpose, [screen, was_enabled] {
        if (screen && was_enabled) screen->enabled = true;
      }))
    return;
  if (screen) screen->enabled = false;
}

void GoToCorner(EngineContext& engine) {
  OpenGate(engine, [&engine] { engine.scenes.LoadScene(GrownUpsDoor::CORNER_SCENE); }, "corner");
}

}  // namespace

void GrownUpsDoor::OpenCorner() { GoToCorner(engine()); }

void GrownUpsDoor::OpenWebpage() {
  EngineContext& engine = this->engine();
  OpenGate(
      engine,
      [&engine] {
        SceneObject* o = engine.scenes.Find("ProgramMenu");
        if (auto* menu = o ? o->GetComponent<ProgramMenuScript>() : nullptr) {
          menu->OpenBrivoWebpage();
          return;
        }
        Log::Info("Opening partner page: ", ProgramMenuScript::partner_url());
        if (!ProgramMenuScript::open_url() || !ProgramMenuScript::open_url()(ProgramMenuScript::partner_url()))
          Log::Info("The partner page could not be opened: ", ProgramMenuScript::partner_url());
      },
      "web page");
}

void AuthorModeBadge::Awake() {
  // A later load of the first scene brings a second manager object, and this with it.
  AuthorModeBadge*& owner = engine().Service<BadgeOwner>().badge;
  if (owner) return;
  owner = this;
  owner_ = true;
  handler_ = engine().scenes.sceneLoaded.Add([this](Scene&) { Place(); });
}

void AuthorModeBadge::OnDestroy() {
  if (!owner_) return;
  engine().scenes.sceneLoaded.Remove(handler_);
  engine().Service<BadgeOwner>().badge = nullptr;
  owner_ = false;
}

void AuthorModeBadge::Update() {
  if (owner_) Place();
}

void AuthorModeBadge::Place() {
  Scene* scene = engine().scenes.ActiveScene();
  if (!scene) return;
  SceneObject* badge = nullptr;
  for (auto& r : scene->roots())
    if (r->name() == kBadgeName && !r->destroy_pending()) badge = r.get();
  bool want = HomeGameManager::EDITING_MODE() && scene->name() != GrownUpsDoor::CORNER_SCENE;
  if (!want) {
    if (badge) badge->SetActive(false);
    return;
  }
  if (!badge) {
    auto root = std::make_unique<SceneObject>(kBadgeName);
    root->pivot = {0, 0};
    SceneObject* b = ui::LabelButton(root.get(), "Button", {960, 1035}, {300, 70}, "MODO AUTOR", [&engine = engine()] { GoToCorner(engine); }, 32);
    b->GetComponent<Image>()->color = Color{1, 0.8f, 0.15f, 0.95f};
    badge = scene->AddRoot(std::move(root));
  }
  badge->SetActive(true);
  // Drawn above the screen, below an open gate.
  int last = static_cast<int>(scene->RootCount()) - 1;
  if (ParentGate* g = ParentGate::Current(engine()); g && g->HasObject() && &g->object() != badge) last--;
  if (scene->RootIndex(badge) != last && last >= 0) scene->SetRootIndex(badge, last);
}

}  // namespace brivo
