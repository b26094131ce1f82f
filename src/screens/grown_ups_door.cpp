#include "screens/grown_ups_door.h"

#include "components/parent_gate.h"
#include "components/ui_build.h"
#include "core/author_mode.h"
#include "core/home_game_manager.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "screens/home_screen.h"

namespace brivo {
namespace {

// The badge of the first manager object places itself; the ones later loads bring stay idle.
struct BadgeOwner {
  AuthorModeBadge* badge = nullptr;
};
constexpr const char* kBadgeName = "AuthorModeBadge";

// Top left, beside the back button, where the screens keep neither a control nor their
// titles; in the corner, whose buttons are up there, at the bottom between the children
// and the downloads.
Vec2 EndButtonPlace(const std::string& scene) {
  if (scene == GrownUpsDoor::CORNER_SCENE) return {825, 62};
  return {378, 1016};
}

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
  if (!owner_) return;
  author_mode::Watch(engine());
  Place();
}

void AuthorModeBadge::Place() {
  Scene* scene = engine().scenes.ActiveScene();
  if (!scene) return;
  SceneObject* badge = nullptr;
  for (auto& r : scene->roots())
    if (r->name() == kBadgeName && !r->destroy_pending()) badge = r.get();
  if (!author_mode::On()) {
    if (badge) badge->SetActive(false);
    return;
  }
  if (!badge) {
    auto root = std::make_unique<SceneObject>(kBadgeName);
    root->pivot = {0, 0};
    // The frame takes no touches: the screen underneath plays on up to its edges.
    constexpr float kEdge = 14;
    constexpr Color kFrame{1, 0.55f, 0.1f, 1};
    SceneObject* frame = ui::Box(root.get(), "Frame", {0, 0}, {0, 0});
    struct Bar {
      const char* name;
      Vec2 pos, size;
    } bars[] = {{"Top", {960, 1080 - kEdge / 2}, {1920, kEdge}},
                {"Bottom", {960, kEdge / 2}, {1920, kEdge}},
                {"Left", {kEdge / 2, 540}, {kEdge, 1080}},
                {"Right", {1920 - kEdge / 2, 540}, {kEdge, 1080}}};
    for (const Bar& b : bars) ui::AddImage(ui::Box(frame, b.name, b.pos, b.size), "", kFrame)->raycastTarget = false;
    SceneObject* end = ui::LabelButton(root.get(), "ButtonEnd", EndButtonPlace(scene->name()), {300, 96},
                                       "TERMINAR MODO AUTOR",
                                       [&engine = engine()] { author_mode::SwitchOff(engine, "end button"); }, 30);
    end->GetComponent<Image>()->color = kFrame;
    badge = scene->AddRoot(std::move(root));
  }
  badge->SetActive(true);
  // Drawn above the screen, below an open gate.
  int last = static_cast<int>(scene->RootCount()) - 1;
  if (ParentGate* g = ParentGate::Current(engine()); g && g->HasObject() && &g->object() != badge) last--;
  if (scene->RootIndex(badge) != last && last >= 0) scene->SetRootIndex(badge, last);
}

}  // namespace brivo
