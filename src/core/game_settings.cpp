#include "core/game_settings.h"

#include "platform/engine_context.h"

namespace brivo {

GameSettings& GameSettings::Of(EngineContext& engine) { return engine.Service<GameSettings>(); }

GameSettings& GameSettings::Current() { return Of(EngineContext::Current()); }

}  // namespace brivo
