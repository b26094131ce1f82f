#pragma once
// The pop-ups of a screen (help, confirmations): objects with a canvas group that are shown
// over everything or hidden under it, with the sound they hold. A pop-up the scene lacks
// is left alone.
#include <memory>
#include <string>

#include "engine/assets.h"

namespace brivo {

class SceneManager;

class ScreenPopups {
 public:
  explicit ScreenPopups(SceneManager& scenes) : scenes_(scenes) {}

  void Show(const std::string& name) const;
  void Hide(const std::string& name) const;
  // Fills the help pop-up's text, button text and voice with what it has of them.
  void SetHelp(const std::string& help_text, const std::string& button_text, std::shared_ptr<AudioClip> sound) const;

 private:
  SceneManager& scenes_;
};

}  // namespace brivo
