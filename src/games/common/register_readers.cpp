/*
 * Registers seven component types from the common, maze and quiz folders with the registry that
 * Registry::Get returns; each type is passed as the template argument.
 */
#include "games/common/caption_view.h"
#include "games/common/instruction_speaker.h"
#include "games/common/intro_motion.h"
#include "games/common/win_celebration.h"
#include "games/maze/exit_mark.h"
#include "games/quiz/answer_look.h"
#include "platform/registry.h"

namespace brivo {

void RegisterReaderComponents() {
  auto& r = Registry::Get();
  r.Register<InstructionSpeaker>("");
  r.Register<QuizAnswerLook>("");
  r.Register<ExitMark>("");
  r.Register<CaptionView>("");
  r.Register<CaptionToggle>("");
  r.Register<WinCelebration>("");
  r.Register<IntroMotion>("");
}

}  // namespace brivo
