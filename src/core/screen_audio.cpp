#include "core/screen_audio.h"

#include "engine/audio.h"
#include "engine/engine_context.h"

namespace brivo {

// The mixer is looked up each time: the app swaps it when a device opens or closes.
void ScreenAudio::SetEnabled(bool enabled) const { engine_.mixer->SetPaused(!enabled); }
bool ScreenAudio::Enabled() const { return !engine_.mixer->Paused(); }

}  // namespace brivo
