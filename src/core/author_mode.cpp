/*
 * Turns the editing flag kept by HomeGameManager on and off, and ends it when nobody touches the
 * app. Watch must run each frame, because the idle time is measured only there, against the last
 * touch kept as a service of the engine context.
 */
#include "core/author_mode.h"

#include "core/home_game_manager.h"
#include "core/sprite_game.h"
#include "engine/engine_context.h"
#include "engine/log.h"

namespace brivo::author_mode {
namespace {

struct IdleState {
  double last_touch = 0;
  // False while On() is true means the flag was set without SwitchOn.
  bool was_on = false;
};

}  // namespace

bool On() { return HomeGameManager::EDITING_MODE(); }

void SwitchOn(EngineContext& engine) {
  if (On()) return;
  HomeGameManager::EDITING_MODE() = true;
  IdleState& s = engine.Service<IdleState>();
  s.last_touch = engine.clock.NowSeconds();
  s.was_on = true;
  Log::Info("Author mode on");
}

void SwitchOff(EngineContext& engine, const std::string& why) {
  if (!On()) return;
  HomeGameManager::EDITING_MODE() = false;
  engine.Service<IdleState>().was_on = false;
  Log::Info("Author mode off: ", why);
  if (HomeGameManager* m = HomeGameManager::instance())
    if (SpriteGame* game = m->active_game.get()) game->OnAuthorModeEnded();
}

void Watch(EngineContext& engine) {
  IdleState& s = engine.Service<IdleState>();
  double now = engine.clock.NowSeconds();
  if (!On()) {
    s.was_on = false;
    return;
  }
  // Switched on some other way (the command line, a test): the ten minutes start now.
  if (!s.was_on) {
    s.was_on = true;
    s.last_touch = now;
  }
  if (engine.input.PointerHeld() || engine.input.KeyActivity()) s.last_touch = now;
  // With a last touch at 100 s, the first frame at 700 s or later ends it.
  if (now - s.last_touch >= kIdleSeconds) SwitchOff(engine, "ten minutes without a touch");
}

}  // namespace brivo::author_mode
