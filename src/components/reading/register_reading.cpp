/*
 * Adds the reading aids' component types to the registry it is given, one Register call per type
 * with an empty string as the argument, and keeps no state.
 */
#include "components/reading/register_reading.h"

#include "components/reading/caption_view.h"
#include "components/reading/idle_hand.h"
#include "components/reading/instruction_speaker.h"
#include "components/reading/intro_motion.h"
#include "components/reading/win_celebration.h"
#include "engine/registry.h"

namespace brivo {

void RegisterReadingComponents(Registry& r) {
  r.Register<InstructionSpeaker>("");
  r.Register<CaptionView>("");
  r.Register<CaptionToggle>("");
  r.Register<WinCelebration>("");
  r.Register<IntroMotion>("");
  r.Register<IdleHand>("");
}

}  // namespace brivo
