/*
 * Looks the settings up as an engine service, by given or current context.
 */
#include "core/game_settings.h"

#include "engine/engine_service.h"

namespace brivo {

GameSettings& GameSettings::Of(EngineContext& engine) { return ServiceOf<GameSettings>(engine); }

GameSettings& GameSettings::Current() { return CurrentService<GameSettings>(); }

}  // namespace brivo
