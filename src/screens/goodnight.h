#pragma once
// The end of play time: a sleeping picture and a goodnight voice, no music, nothing for the
// child to touch but the picture; the lock in the corner opens the parent gate, which
// lifts the limit and goes home.
#include <memory>
#include <string>

#include "core/sprite_game.h"
#include "engine/assets.h"

namespace brivo {

class GoodnightScript : public ComponentOf<GoodnightScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "GoodnightScript";
  template <class B>
  static void Describe(B& b) {
    b.Op("OpenGate", &GoodnightScript::OpenGate).Op("SayGoodnight", &GoodnightScript::SayGoodnight);
  }
  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void Initialize(const std::string& state) override;
  bool CanReplayInstruction() const override { return voice_ != nullptr; }
  void ReplayInstruction() override;
  void OpenGate();
  void SayGoodnight() { ReplayInstruction(); }

 private:
  std::shared_ptr<AudioClip> voice_;
};

}  // namespace brivo
