#include "games/common/instruction_speaker.h"
#include "games/quiz/answer_look.h"
#include "platform/registry.h"

namespace brivo {

void RegisterReaderComponents() {
  auto& r = Registry::Get();
  r.Register<InstructionSpeaker>("");
  r.Register<QuizAnswerLook>("");
}

}  // namespace brivo
